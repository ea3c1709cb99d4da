// The library's one class, cRes, its factory, and the four entry points.
#include "iconlib/icon32.h"
#include "iconlib/mv_resource.h"

#include <QSettings>
#include <QString>
#include <atomic>
#include <cstring>
#include <dlfcn.h>

#define MV_EXPORT extern "C" __attribute__((visibility("default")))

namespace mv::iconlib {

namespace {
std::atomic<int> g_objects{0}; // instances and factories alive

class cRes final : public ResInterface {
public:
    cRes() { ++g_objects; }
    // The handle goes through uint32_t so that it is not sign-extended into a wider WId:
    // -2147483647 becomes 0x80000001, not 0xFFFFFFFF80000001. The last argument extends the icon
    // to the topmost owner.
    void SetWinIcon(int32_t& hwnd) override {
        ApplyWindowIcon(static_cast<WId>(static_cast<uint32_t>(hwnd)),
                        QString::fromLatin1(kIconName), true);
    }
    // There is no reference count per object: one Release ends it, and the pointer must not be
    // used afterwards.
    void Release() override {
        --g_objects;
        delete this;
    }

private:
    ~cRes() = default;
};

class Factory final : public ClassFactory {
public:
    Factory() { ++g_objects; }
    // The result is cleared before the interface is checked, so a refused request leaves null
    // there. The cast fixes which base the void pointer stands for; the caller must turn it back
    // into a ResInterface*.
    int CreateInstance(const char* interfaceId, void** out) override {
        if (!out)
            return kFailed;
        *out = nullptr;
        if (!interfaceId || std::strcmp(interfaceId, kInterfaceId) != 0)
            return kNoInterface;
        *out = static_cast<ResInterface*>(new cRes);
        return kOk;
    }
    void Release() override {
        --g_objects;
        delete this;
    }

private:
    ~Factory() = default;
};

// dladdr looks up the file that holds the code of ApplyWindowIcon, which gives the path of the
// loaded library itself; empty when the lookup fails.
QString ownPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ApplyWindowIcon), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

QString classKey(const char* what) {
    return QStringLiteral("CLSID/%1/%2").arg(QString::fromLatin1(kClassId), QLatin1String(what));
}
} // namespace

} // namespace mv::iconlib

using namespace mv::iconlib;

MV_EXPORT int DllRegisterServer() {
    const QString path = ownPath();
    if (path.isEmpty())
        return kFailed;
    QSettings registry(QString::fromLatin1(kRegistryOrganisation),
                       QString::fromLatin1(kRegistryName));
    registry.setValue(classKey("InprocServer32"), path);
    registry.setValue(classKey("ProgID"), QString::fromLatin1(kProgId));
    registry.setValue(QStringLiteral("%1/CLSID").arg(QString::fromLatin1(kProgId)),
                      QString::fromLatin1(kClassId));
    // QSettings may hold writes back until sync, so the status is read after it; read earlier, it
    // could miss a failed write.
    registry.sync();
    return registry.status() == QSettings::NoError ? kOk : kFailed;
}

MV_EXPORT int DllUnregisterServer() {
    QSettings registry(QString::fromLatin1(kRegistryOrganisation),
                       QString::fromLatin1(kRegistryName));
    // Removing a key also removes what lies under it, so InprocServer32 and ProgID both go with
    // the class.
    registry.remove(QStringLiteral("CLSID/%1").arg(QString::fromLatin1(kClassId)));
    registry.remove(QString::fromLatin1(kProgId));
    registry.sync();
    return registry.status() == QSettings::NoError ? kOk : kFailed;
}

MV_EXPORT int DllGetClassObject(const char* classId, const char* interfaceId, void** out) {
    if (!out)
        return kFailed;
    *out = nullptr;
    if (!classId || std::strcmp(classId, kClassId) != 0)
        return kNoClass;
    if (!interfaceId || std::strcmp(interfaceId, kFactoryId) != 0)
        return kNoInterface;
    *out = static_cast<ClassFactory*>(new Factory);
    return kOk;
}

// A factory counts as much as an instance: with one of each the count is 2, and kOk comes only
// after both are released.
MV_EXPORT int DllCanUnloadNow() {
    return g_objects.load() == 0 ? kOk : kFalse;
}
