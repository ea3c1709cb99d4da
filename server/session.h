#pragma once

#include "protocol/frame_codec.h"

#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <cstdint>
#include <memory>
#include <string>

namespace mv::server {

// One client's connection: its frames and, once logged in, its account.
struct Session {
    explicit Session(const protocol::Rc4Key& key) : reader(key) {}
    QPointer<QTcpSocket> socket;
    protocol::FrameReader reader;
    int64_t account = 0; // 0 until logged in
    int64_t claimed = 0; // the account whose session the front-ends know to be this one
    // The client's address as it connected: the socket forgets it once the client has closed
    // its side, while what it sent is still being handled.
    QString peer;
    qint64 connectedAt = 0;
    qint64 lastSeen = 0;
    bool closing = false;
    bool passwordPending = false; // a password is being checked: no request is taken meanwhile
    bool pumpQueued = false;
    std::string sent; // the messages sent when there is no socket (tests, fuzzing)
    // Work finishing later holds a weak reference: a session that has gone is not touched.
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
};

} // namespace mv::server
