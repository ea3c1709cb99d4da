#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace mv::platform {

// Holds a per-user lock for as long as the program runs, so a second copy can tell.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& name);
    // True when this is the only running copy (the lock is now ours).
    bool acquire();

    static QString lockPathFor(const QString& name);
    // True while a running copy of the named program holds its lock.
    static bool heldElsewhere(const QString& name);

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace mv::platform
