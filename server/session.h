#pragma once

#include "protocol/frame_codec.h"

#include <QPointer>
#include <QTcpSocket>
#include <cstdint>
#include <string>

namespace mv::server {

// One client's connection: its frames and, once logged in, its account.
struct Session {
    explicit Session(const protocol::Rc4Key& key) : reader(key) {}
    QPointer<QTcpSocket> socket;
    protocol::FrameReader reader;
    int64_t account = 0; // 0 until logged in
    qint64 lastSeen = 0;
    bool closing = false;
    std::string sent; // the messages sent when there is no socket (tests, fuzzing)
};

} // namespace mv::server
