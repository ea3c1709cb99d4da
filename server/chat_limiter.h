#pragma once

#include <QtGlobal>
#include <cstdint>
#include <map>

namespace mv::server {

// Keeps one player from flooding the chat, where each line is written to the database and
// shown to the operator: a burst of lines, then one per interval. Lines beyond are dropped;
// the first of a run of dropped lines is to be told to the player.
class ChatLimiter {
public:
    static constexpr size_t kMaxPlayers = 4096;

    enum class Verdict { Take, Drop, DropAndTell };

    ChatLimiter(int burst, qint64 intervalMs) : m_burst(burst), m_intervalMs(intervalMs) {}
    Verdict allow(int64_t account, qint64 nowMs);
    size_t players() const { return m_buckets.size(); }

private:
    struct Bucket {
        int lines = 0;       // that may go now
        qint64 filledMs = 0; // the time the count was brought up to
        bool told = false;   // of the lines dropped since the last one taken
    };
    void refill(Bucket& b, qint64 nowMs) const;
    void makeRoom(qint64 nowMs);

    int m_burst;
    qint64 m_intervalMs;
    std::map<int64_t, Bucket> m_buckets;
};

} // namespace mv::server
