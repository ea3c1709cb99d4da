#include "client/platform/icon_library.h"

#include "iconlib/mv_resource.h"
#include "iconlib/registration.h"

#include <QLibrary>
#include <QSettings>

namespace mv::platform {

namespace {
class LoadedIconLibrary final : public IconLibrary {
public:
    LoadedIconLibrary(std::unique_ptr<QLibrary> library, iconlib::ResInterface* instance)
        : m_library(std::move(library)), m_instance(instance) {}
    ~LoadedIconLibrary() override { m_instance->Release(); } // the library stays loaded
    void SetWinIcon(WId window) override {
        // The class takes the handle as a 32-bit number, by reference.
        int32_t handle = static_cast<int32_t>(window);
        m_instance->SetWinIcon(handle);
    }

private:
    std::unique_ptr<QLibrary> m_library;
    iconlib::ResInterface* m_instance;
};
} // namespace

std::unique_ptr<IconLibrary> CreateIconLibrary() {
    const QSettings registry(QString::fromLatin1(iconlib::kRegistryOrganisation),
                             QString::fromLatin1(iconlib::kRegistryName));
    const QString path =
        registry
            .value(QStringLiteral("CLSID/%1/InprocServer32").arg(QLatin1String(iconlib::kClassId)))
            .toString();
    if (path.isEmpty())
        return nullptr;
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        return nullptr;
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(library->resolve("DllGetClassObject"));
    if (!getClassObject)
        return nullptr;
    void* factory = nullptr;
    // Success needs both the status and a pointer, since the pointer is called through right
    // after.
    if (getClassObject(iconlib::kClassId, iconlib::kFactoryId, &factory) != iconlib::kOk ||
        !factory)
        return nullptr;
    auto* classFactory = static_cast<iconlib::ClassFactory*>(factory);
    void* instance = nullptr;
    const int made = classFactory->CreateInstance(iconlib::kInterfaceId, &instance);
    // The factory is needed for one instance, so it is released before the result is checked and
    // the failure return below has nothing left to give back.
    classFactory->Release();
    if (made != iconlib::kOk || !instance)
        return nullptr;
    // The wrapper now owns the reference CreateInstance handed out; its destructor makes the
    // matching Release.
    return std::make_unique<LoadedIconLibrary>(std::move(library),
                                               static_cast<iconlib::ResInterface*>(instance));
}

std::unique_ptr<IconLibrary> CreateOrRegisterIconLibrary(const QString& libraryPath) {
    if (auto made = CreateIconLibrary())
        return made;
    if (!iconlib::callRegistration(libraryPath, false).isEmpty())
        return nullptr;
    return CreateIconLibrary();
}

} // namespace mv::platform
