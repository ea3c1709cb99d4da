/*
 * Turns a Round into compact JSON text and back, the form betStage and settleRound keep in the
 * account. Both directions must use the same keys and types, because a missing or mistyped value
 * is read as a default without an error. Ranges are not checked here; recoverAccount judges the
 * parsed round.
 */
#include "server/round.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mv::server {

namespace {
template <size_t N> QJsonArray toArray(const std::array<int, N>& a) {
    QJsonArray out;
    for (int v : a)
        out.append(v);
    return out;
}
// Elements beyond N are dropped; with a short or missing array the remaining places keep what they
// held.
template <size_t N> void fromArray(const QJsonValue& v, std::array<int, N>& a) {
    const QJsonArray arr = v.toArray();
    for (size_t i = 0; i < N && i < static_cast<size_t>(arr.size()); ++i)
        a[i] = arr[static_cast<qsizetype>(i)].toInt();
}
} // namespace

std::string Round::serialize() const {
    // No round is empty text, which parse turns back into a default Round.
    if (phase == Phase::None)
        return {};
    QJsonObject o;
    // Stored by number, so reordering the enumerators would change the meaning of rounds already
    // saved.
    o["phase"] = static_cast<int>(phase);
    o["stage"] = stage;
    o["bets"] = toArray(bets);
    o["cards"] = toArray(cards);
    o["colokan"] = colokan;
    o["status"] = status;
    o["tipe"] = answeredStage;
    o["row"] = row;
    o["outside"] = toArray(outside);
    o["colokanHit"] = colokanHit;
    o["jackpotWon"] = jackpotWon;
    o["doublePay"] = doublePay;
    o["spinTarget"] = spinTarget;
    o["jackpotsAfter"] = toArray(jackpotsAfter);
    // Through a double, whole amounts stay exact up to 2^53.
    o["creditBefore"] = static_cast<double>(creditBefore);
    o["creditAfter"] = static_cast<double>(creditAfter);
    o["stake"] = static_cast<double>(stake);
    o["atRisk"] = static_cast<double>(atRisk);
    o["visible"] = toArray(visible);
    o["hidden"] = hidden;
    o["acknowledged"] = acknowledged;
    o["bonusEarned"] = static_cast<double>(bonusEarned);
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

Round Round::parse(const std::string& text) {
    Round r;
    if (text.empty())
        return r;
    // Unreadable text yields an empty object and so phase 0, which recoverAccount clears because
    // the text was not empty.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    r.phase = static_cast<Phase>(o["phase"].toInt());
    r.stage = o["stage"].toInt();
    fromArray(o["bets"], r.bets);
    fromArray(o["cards"], r.cards);
    // Defaults to 1, as bettingSound rejects a rank of 0.
    r.colokan = o["colokan"].toInt(1);
    r.status = o["status"].toInt();
    r.answeredStage = o["tipe"].toInt();
    r.row = o["row"].toInt();
    fromArray(o["outside"], r.outside);
    r.colokanHit = o["colokanHit"].toBool();
    r.jackpotWon = o["jackpotWon"].toInt();
    r.doublePay = o["doublePay"].toBool();
    r.spinTarget = o["spinTarget"].toInt();
    fromArray(o["jackpotsAfter"], r.jackpotsAfter);
    r.creditBefore = static_cast<int64_t>(o["creditBefore"].toDouble());
    r.creditAfter = static_cast<int64_t>(o["creditAfter"].toDouble());
    r.stake = static_cast<int64_t>(o["stake"].toDouble());
    r.atRisk = static_cast<int64_t>(o["atRisk"].toDouble());
    fromArray(o["visible"], r.visible);
    r.hidden = o["hidden"].toInt();
    r.acknowledged = o["acknowledged"].toBool();
    r.bonusEarned = static_cast<int64_t>(o["bonusEarned"].toDouble());
    return r;
}

} // namespace mv::server
