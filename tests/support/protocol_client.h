#pragma once

#include "protocol/frame_codec.h"
#include "protocol/game_facts.h"
#include "protocol/message.h"
#include "tests/support/wait.h"

#include <QTcpSocket>
#include <deque>
#include <string>
#include <vector>

namespace mv::test {

// A message's fields, 1 to the last.
inline std::vector<std::string> fieldsOf(const std::string& message) {
    const protocol::SplitText s = protocol::SplitMessage(message);
    std::vector<std::string> out;
    for (int i = 1; i <= s.fields.count(); ++i)
        out.emplace_back(s.fields[i]);
    return out;
}

// A bare client of the game protocol: sends texts, collects the server's messages. Ticker
// texts ("t") come whenever any player wins big, between the answers to this client's own
// requests: they are kept apart, and the answers read as if they had not come.
class ProtocolClient {
public:
    explicit ProtocolClient(quint16 port,
                            std::string key = std::string(protocol::kDefaultProtocolKey),
                            const QHostAddress& from = QHostAddress::Any)
        : m_port(port), m_key(key), m_reader(m_key) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
        if (from != QHostAddress::Any)
            m_socket.bind(from);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(3000);
    }
    void send(std::string_view text) {
        const std::string frame = *protocol::EncodeFrame(text, m_key);
        m_socket.write(frame.data(), static_cast<qint64>(frame.size()));
        m_socket.flush();
    }
    // The next message from the server; empty when none came in time.
    std::string next(int timeoutMs = 3000) {
        waitUntil([this] { return !m_inbox.empty(); }, timeoutMs);
        if (m_inbox.empty())
            return {};
        std::string m = m_inbox.front();
        m_inbox.pop_front();
        return m;
    }
    std::string request(std::string_view text) {
        send(text);
        return next();
    }
    // The next ticker text, whole; empty when none came in time.
    std::string nextTicker(int timeoutMs = 3000) {
        waitUntil([this] { return !m_tickers.empty(); }, timeoutMs);
        if (m_tickers.empty())
            return {};
        std::string m = m_tickers.front();
        m_tickers.pop_front();
        return m;
    }
    // Nothing but ticker texts arrives for a moment.
    bool quiet(int ms = 150) {
        settle(ms);
        return m_inbox.empty();
    }
    size_t tickersWaiting() const { return m_tickers.size(); }
    // Messages that arrived and have not been taken yet.
    size_t waiting() const { return m_inbox.size(); }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void drop() { m_socket.abort(); }
    quint16 port() const { return m_port; }

private:
    void read() {
        const QByteArray bytes = m_socket.readAll();
        m_reader.append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        std::string text;
        while (m_reader.next(text) == protocol::FrameReader::Result::Message)
            (text.starts_with("t:") ? m_tickers : m_inbox).push_back(text);
    }

    quint16 m_port;
    protocol::Rc4Key m_key;
    protocol::FrameReader m_reader;
    QTcpSocket m_socket;
    std::deque<std::string> m_inbox;
    std::deque<std::string> m_tickers;
};

} // namespace mv::test
