// The replies both programs speak: what the server encodes, the client decodes unchanged.
#include "protocol/replies.h"
#include "protocol/table_list.h"

#include <gtest/gtest.h>

using namespace mv::protocol;

namespace {
// Encodes a reply, splits it as the client's dispatcher does and decodes it again.
template <typename Reply> Reply roundTrip(const Reply& r, std::string& text) {
    // Handed back through the parameter, so a test can check the wire text as well as the decoded
    // reply. Two mistakes that cancel out in encode and decode would otherwise go unnoticed.
    text = encode(r);
    const SplitText split = SplitMessage(text);
    // decode() gets just the fields, so a wrong head has to be caught here.
    EXPECT_EQ(split.head, Reply::kHead);
    return decode<Reply>(split.fields);
}
} // namespace

TEST(Replies, FieldsKeepTheirPlacesBothWays) {
    std::string text;
    // Values are text and travel as they are: "08" keeps its zero. Bars do not part fields, so
    // "13|20|5" is field 14 as a whole.
    const RoundResult result{.hand = "6",
                             .outside = "2|4",
                             .unused = "0",
                             .jackpot1 = "900",
                             .jackpot2 = "800",
                             .jackpot3 = "700",
                             .jackpot4 = "600",
                             .credit = "2999",
                             .balance = "48000",
                             .colokanHit = "1",
                             .jackpotWon = "650",
                             .doublePay = "0",
                             .spin = "3",
                             .hidden = "13|20|5",
                             .stage = "4",
                             .status = "08",
                             .bonus = "25"};
    const RoundResult back = roundTrip(result, text);
    EXPECT_EQ(text, "e:6;2|4;0;900;800;700;600;2999;48000;1;650;0;3;13|20|5;4;08;25");
    // fields() lists pointers to the members, so a member added to that list is compared here
    // without a change to the test.
    for (auto member : RoundResult::fields())
        EXPECT_EQ(back.*member, result.*member);

    const LoginReply login{.code = "4", .table = "1207", .status = "07"};
    // The table is field 5 and the status field 11. The empty fields between them must be written,
    // or the status would move forward.
    EXPECT_EQ(roundTrip(login, text).table, "1207");
    EXPECT_EQ(text, "i:4;;;;1207;;;;;;07"); // every field written, the empty ones too

    // A reply cut short: the fields it lacks are empty, never read past the message.
    const Fields shortOne = SplitMessage("pg:1207;1|2").fields;
    // Two of the 24 fields are present: 1207 is the first and the cards are the second.
    const RoundReplay replay = decode<RoundReplay>(shortOne);
    EXPECT_EQ(replay.cards, "1|2");
    EXPECT_EQ(replay.status, "");
    // A member's position in the list is its place on the wire, so a changed count means a changed
    // message for both programs.
    EXPECT_EQ(RoundReplay::fields().size(), 24u);
    EXPECT_EQ(RoundResumeDouble::fields().size(), 18u);
    EXPECT_EQ(RoundJoin::fields().size(), 16u);
    EXPECT_EQ(LoginReply::fields().size(), 11u);
}

TEST(Replies, UpdateNoticeCarriesItsThreeAddressesInOrder) {
    std::string text;
    // The links contain colons themselves. The head still ends at the first one, after "au".
    const UpdateReply update{.url = "https://dl.example/mirelvanta-2.exe",
                             .size = "2147483647",
                             .page = "http://example/unduh?v=2"};
    const UpdateReply back = roundTrip(update, text);
    EXPECT_EQ(text, "au:https://dl.example/mirelvanta-2.exe;2147483647;http://example/unduh?v=2");
    EXPECT_EQ(UpdateReply::fields().size(), 3u);
    // Counted on the wire text, to show that nothing inside the links was taken for a separator.
    EXPECT_EQ(SplitMessage(text).fields.count(), 3);
    for (auto member : UpdateReply::fields())
        EXPECT_EQ(back.*member, update.*member);

    // Cut short: the page is empty, not read past the message.
    const UpdateReply shortOne = decode<UpdateReply>(SplitMessage("au:http://h/f;10").fields);
    EXPECT_EQ(shortOne.size, "10");
    EXPECT_EQ(shortOne.page, "");
}

TEST(Replies, TickerTextKeepsItsBlanks) {
    // The music keys on blanks around the words: none may be lost or added on the way.
    struct Case {
        std::string text;
        std::string wire;
    };
    // A blank at the start comes directly after the colon, where trimming the field would lose it.
    const Case cases[] = {
        {.text = "MEJA 12 BUDI DAPAT JP ROYAL FLUSH 40000",
         .wire = "t:MEJA 12 BUDI DAPAT JP ROYAL FLUSH 40000"},
        {.text = " 4K MURNI", .wire = "t: 4K MURNI"},
        {.text = "  STR FLUSH  ", .wire = "t:  STR FLUSH  "},
        {.text = "", .wire = "t:"},
    };
    for (const Case& c : cases) {
        std::string text;
        const TickerReply back = roundTrip(TickerReply{.text = c.text}, text);
        EXPECT_EQ(text, c.wire);
        EXPECT_EQ(back.text, c.text);
    }
    EXPECT_EQ(TickerReply::fields().size(), 1u);
    // Without a colon there is no head and no field, so the text reads empty.
    EXPECT_EQ(decode<TickerReply>(SplitMessage("t").fields).text, "");
}

TEST(Replies, StageCardsByCharacterPosition) {
    // 32767 and 65535 are the largest signed and unsigned two-byte values; a sign slipping in
    // would change the second.
    const StageCards cards{.jackpots = {0, 900, 32767, 65535, 1}, .cards = "12|40", .stage = 1};
    const std::string text = encodeStageCards(cards);
    ASSERT_EQ(text.substr(0, 2), "d:");
    // Two bytes of head, two for each of jackpots 1 to 4, five characters of cards and one stage
    // byte: 16. Entry 0 of the array is not sent and comes back as 0.
    EXPECT_EQ(text.size(), 2u + 8 + 5 + 1);
    // The body is read by position and not through SplitMessage, because a jackpot byte can have
    // the same value as a semicolon.
    const std::optional<StageCards> back = decodeStageCards(std::string_view(text).substr(2));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->jackpots, cards.jackpots);
    EXPECT_EQ(back->cards, "12|40");
    EXPECT_EQ(back->stage, 1);

    struct Case {
        std::string body;
        bool read;
        std::string cards;
    };
    // The last byte is the stage, and whatever lies between it and the eight jackpot bytes is the
    // cards. Nine bytes are thus the minimum: "7" and 0x02 after the jackpots read as card 7,
    // stage 2.
    const Case cases[] = {
        {.body = "", .read = false, .cards = ""},
        // seven jackpot bytes: one short
        {.body = std::string(7, '\0') + "\x02", .read = false, .cards = ""},
        // just the jackpots: stage 4
        {.body = std::string(8, '\0') + "\x04", .read = true, .cards = ""},
        {.body = std::string(8, '\0') + "7\x02", .read = true, .cards = "7"},
    };
    for (const Case& c : cases) {
        const std::optional<StageCards> m = decodeStageCards(c.body);
        ASSERT_EQ(m.has_value(), c.read) << c.body.size();
        // A refused body leaves nothing to compare, and reading the empty optional would be
        // undefined.
        if (m) {
            EXPECT_EQ(m->cards, c.cards);
        }
    }
}

TEST(Replies, SeatGrantedOrRefusedWithAList) {
    const std::string list = encodeTableRecord({.number = 7, .jackpots = {0, 1, 2, 3, 4}});
    // Kept in a variable, so the view into it stays valid while the reply is checked.
    const std::string grantedText = encodeSeatGranted("12");
    const std::optional<SeatReply> granted =
        decodeSeatReply(std::string_view(grantedText).substr(2));
    ASSERT_TRUE(granted);
    EXPECT_TRUE(granted->granted);
    EXPECT_EQ(granted->statusNumber, "12");
    const std::string refusedText = encodeSeatRefused(list);
    const std::optional<SeatReply> refused =
        decodeSeatReply(std::string_view(refusedText).substr(2));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->granted);
    // The list comes back byte for byte, ready for the table list parser.
    EXPECT_EQ(refused->tableList, list);
    // An empty body lacks even the status and gives no reply, while a lone status character gives
    // one with an empty list.
    EXPECT_FALSE(decodeSeatReply(""));
    EXPECT_EQ(decodeSeatReply("0")->tableList, ""); // the status alone
}

TEST(Replies, TableRecordsReadBackAsWritten) {
    // Records follow one another without a separator, so the parser must find the end of each by
    // itself. One has no player and the other a name of four letters, which makes their lengths
    // differ; a wrong end would spoil the second record.
    const std::string body =
        encodeTableRecord(
            {.number = 481, .jackpots = {0, 5000, 3000, 2000, 1000}, .specials = "/"}) +
        encodeTableRecord({.number = 600,
                           .playerStatus = 3,
                           .player = "BUDI",
                           .jackpots = {0, 32767, 0, 1, 2},
                           .specials = "\x65/\x91"});
    TableList list;
    // Asserted, as is the size, because the calls below index into the records.
    ASSERT_TRUE(list.parse(body));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.number(0), 481);
    EXPECT_EQ(list.player(0), "");
    EXPECT_EQ(list.jackpot(0, 1), 5000);
    EXPECT_EQ(list.number(1), 600);
    EXPECT_EQ(list.player(1), "BUDI");
    EXPECT_EQ(list.playerStatus(1), 3);
    EXPECT_EQ(list.jackpot(1, 1), 32767);
    // 0x91 lies outside ASCII: the bytes around the slash must come back unaltered.
    EXPECT_EQ(list.specials(1), "\x65/\x91");
}
