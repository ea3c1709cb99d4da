/*
 * Builds and reads by hand the texts that are not plain fields joined by ';'. The stage and seat
 * encoders write the head as well, while their decoders take the text after it. Decoded cards,
 * status numbers and table lists are views into the body passed in, so that text must outlive
 * them.
 */
#include "protocol/replies.h"

#include "protocol/frame_codec.h"

#include <algorithm>

namespace mv::protocol {

std::string encodeStageCards(const StageCards& s) {
    std::string out = "d:";
    for (size_t k = 1; k <= 4; ++k)
        appendTwoBytes(out, s.jackpots[k]);
    out.append(s.cards);
    out.push_back(static_cast<char>(s.stage));
    return out;
}

std::optional<StageCards> decodeStageCards(std::string_view body) {
    if (body.empty())
        return std::nullopt;
    StageCards s;
    // The cards have no end mark, so the stage comes off the back first and the cards are whatever
    // follows the eight jackpot bytes.
    s.stage = static_cast<unsigned char>(body.back());
    body.remove_suffix(1);
    if (body.size() < 8)
        return std::nullopt; // no room for the four jackpot values
    // High byte first: 0x01 0x2C gives 300. The unsigned casts keep bytes from 0x80 up from
    // turning negative.
    for (size_t k = 1; k <= 4; ++k)
        s.jackpots[k] = static_cast<uint16_t>(static_cast<unsigned char>(body[2 * k - 2]) << 8 |
                                              static_cast<unsigned char>(body[2 * k - 1]));
    s.cards = body.substr(8);
    return s;
}

std::string encodeBankRecord(std::string_view when, std::string_view kind, std::string_view name,
                             std::string_view amount) {
    std::string out;
    for (std::string_view field : {when, kind, name, amount}) {
        out.append(field);
        out.push_back('|');
    }
    out.push_back('#');
    return out;
}

std::string encodeSeatGranted(std::string_view statusNumber) {
    std::string out = "b:1";
    out.append(statusNumber);
    return out;
}

std::string encodeSeatRefused(std::string_view tableListBody) {
    std::string out = "b:0x";
    out.append(tableListBody);
    return out;
}

std::optional<SeatReply> decodeSeatReply(std::string_view body) {
    if (body.empty())
        return std::nullopt;
    if (body[0] == '1')
        return SeatReply{.granted = true, .statusNumber = body.substr(1)};
    // The min keeps substr from throwing when the body is a lone "0"; the table list is then
    // empty.
    return SeatReply{.tableList = body.substr(std::min<size_t>(2, body.size()))};
}

} // namespace mv::protocol
