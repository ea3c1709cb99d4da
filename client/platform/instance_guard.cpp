/*
 * Guards a program name with a lock file, taken without waiting; taking and probing both get the
 * path from lockPathFor, so they meet at the same file.
 */
#include "client/platform/instance_guard.h"

#include <QDir>
#include <QStandardPaths>

namespace mv::platform {

InstanceGuard::InstanceGuard(const QString& name)
    : m_lock(std::make_unique<QLockFile>(lockPathFor(name))) {
    m_lock->setStaleLockTime(0); // a lock left by a crashed copy is recognised by its pid
}

bool InstanceGuard::acquire() {
    // Asking again while the lock is held answers true without a second attempt.
    return m_lock->isLocked() || m_lock->tryLock(0);
}

bool InstanceGuard::heldElsewhere(const QString& name) {
    QLockFile lock(lockPathFor(name));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Other errors, such as a missing permission, do not count as a running copy.
    return lock.error() == QLockFile::LockFailedError;
}

QString InstanceGuard::lockPathFor(const QString& name) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".lock"));
}

} // namespace mv::platform
