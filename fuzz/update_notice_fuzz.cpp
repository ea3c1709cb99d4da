// "au" messages, or any text, through the dispatcher to the updater's start: the updater gets
// exactly the three fields as its one argument, which reads back as the same three parts, and
// only when both addresses are web ones; when it cannot start, one box, and only a web address
// is ever opened.
#include "client/update/update_launcher.h"
#include "fuzz/fuzz_client.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace mv;

struct Starter final : desktop::ProgramStarter {
    bool result = true;
    int calls = 0;
    QStringList arguments;
    bool start(const QString&, const QStringList& a, const QString&) override {
        ++calls;
        arguments = a;
        return result;
    }
};
struct Opener final : desktop::UrlOpener {
    int opened = 0;
    void openUrl(const QUrl& url) override {
        const QString scheme = url.scheme();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            std::abort();
        ++opened;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    fuzz::FuzzClient client;
    Starter starter;
    starter.result = (data[0] & 1) != 0;
    Opener opener;
    int ended = 0;
    update::UpdateLauncher launcher(QStringLiteral("/opt/mv"), starter, client.dialogs, opener,
                                    [&] { ++ended; });
    client.dispatcher.handlers().update = &launcher;

    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = (data[0] & 2) ? body : "au:" + body;
    client.dispatcher.HandleServerMessage(text);

    if (starter.calls > 1 || ended != starter.calls)
        std::abort();
    if (starter.calls == 1) {
        if (starter.arguments.size() != 1)
            std::abort();
        const std::optional<update::UpdateCommand> back =
            update::parseUpdateCommand(starter.arguments[0]);
        if (!back || back->join() != starter.arguments[0])
            std::abort();
        if (back->sizeBytes() && (*back->sizeBytes() < 1))
            std::abort();
        // Only web addresses reach the updater; its argument never begins with "-".
        if (!desktop::isOpenableAddress(back->url) || !desktop::isOpenableAddress(back->page) ||
            starter.arguments[0].startsWith(QLatin1Char('-')))
            std::abort();
        const int boxes = client.dialogs.shown;
        if (starter.result ? (boxes != 0 || opener.opened != 0) : (boxes != 1 || opener.opened > 1))
            std::abort();
    }
    return 0;
}
