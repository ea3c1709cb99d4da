// The icon library as the client uses it: found through the user's class registry, loaded,
// its class made, and the icon put on windows and on their owners.
#include "client/platform/icon_library.h"
#include "iconlib/mv_resource.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mv;

namespace {

struct IconLibrary : ::testing::Test {
    QTemporaryDir registryDir;
    QLibrary library{QStringLiteral(MV_ICONLIB_PATH)};

    void SetUp() override {
        // The user's registry lives in a folder of this test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, registryDir.path());
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    }
    template <typename Fn> Fn entry(const char* name) {
        return reinterpret_cast<Fn>(library.resolve(name));
    }
    int registerLibrary() { return entry<DllRegisterServerFn>("DllRegisterServer")(); }
    int unregisterLibrary() { return entry<DllUnregisterServerFn>("DllUnregisterServer")(); }
    static QList<QSize> sizesOf(const QWindow* w) { return w->icon().availableSizes(); }
    static bool hasBothIcons(const QWindow* w) {
        const QList<QSize> sizes = sizesOf(w);
        return sizes.contains(QSize(32, 32)) && sizes.contains(QSize(16, 16)) &&
               !w->property("mvIconBig").value<QPixmap>().isNull() &&
               !w->property("mvIconSmall").value<QPixmap>().isNull();
    }
};

} // namespace

TEST_F(IconLibrary, FoundOnlyWhenRegisteredAndLoadable) {
    EXPECT_EQ(platform::CreateIconLibrary(), nullptr); // nothing registered

    ASSERT_EQ(registerLibrary(), iconlib::kOk);
    QSettings registry(QString::fromLatin1(iconlib::kRegistryOrganisation),
                       QString::fromLatin1(iconlib::kRegistryName));
    const QString key = QStringLiteral("CLSID/%1/InprocServer32").arg(iconlib::kClassId);
    EXPECT_EQ(QFileInfo(registry.value(key).toString()).canonicalFilePath(),
              QFileInfo(library.fileName()).canonicalFilePath());
    EXPECT_EQ(registry.value(QStringLiteral("MV_Resource.cRes/CLSID")).toString(),
              iconlib::kClassId);
    EXPECT_NE(platform::CreateIconLibrary(), nullptr);

    // A registry naming a library that is gone, or a file that is no library: nothing, no harm.
    registry.setValue(key, registryDir.filePath("gone.so"));
    registry.sync();
    EXPECT_EQ(platform::CreateIconLibrary(), nullptr);
    QFile notALibrary(registryDir.filePath("text.so"));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a library");
    notALibrary.close();
    registry.setValue(key, notALibrary.fileName());
    registry.sync();
    EXPECT_EQ(platform::CreateIconLibrary(), nullptr);

    ASSERT_EQ(unregisterLibrary(), iconlib::kOk);
    registry.sync();
    EXPECT_FALSE(registry.contains(key));
    EXPECT_EQ(platform::CreateIconLibrary(), nullptr);
}

// The installed program's first start: nothing registered, or a registration left behind that
// makes nothing, and the library beside the program is registered for the user. A library
// that cannot be registered leaves the program without one, registering nothing.
TEST_F(IconLibrary, TheInstalledProgramRegistersItsOwnWhenNoneWorks) {
    QSettings registry(QString::fromLatin1(iconlib::kRegistryOrganisation),
                       QString::fromLatin1(iconlib::kRegistryName));
    const QString key = QStringLiteral("CLSID/%1/InprocServer32").arg(iconlib::kClassId);
    const QString own = QStringLiteral(MV_ICONLIB_PATH);
    struct Case {
        const char* what;
        QString registered; // empty: nothing registered
        QString beside;     // the library the program would register
        bool made;
    };
    for (const Case& c : {
             Case{"first start", {}, own, true},
             Case{"a registration of a library gone", registryDir.filePath("gone.so"), own, true},
             Case{"no library beside the program either",
                  {},
                  registryDir.filePath("none.so"),
                  false},
         }) {
        SCOPED_TRACE(c.what);
        registry.remove(QStringLiteral("CLSID"));
        if (!c.registered.isEmpty())
            registry.setValue(key, c.registered);
        registry.sync();
        EXPECT_EQ(platform::CreateOrRegisterIconLibrary(c.beside) != nullptr, c.made);
        registry.sync();
        if (c.made)
            EXPECT_EQ(QFileInfo(registry.value(key).toString()).canonicalFilePath(),
                      QFileInfo(own).canonicalFilePath());
        else
            EXPECT_EQ(registry.value(key).toString(), c.registered);
    }

    // A working registration of another copy is the player's choice and stays.
    const QString other = registryDir.filePath("other.so");
    ASSERT_TRUE(QFile::copy(own, other));
    registry.setValue(key, other);
    registry.sync();
    EXPECT_NE(platform::CreateOrRegisterIconLibrary(own), nullptr);
    registry.sync();
    EXPECT_EQ(registry.value(key).toString(), other);
}

TEST_F(IconLibrary, EntryPointsMakeOnlyTheirClassAndKnowWhenTheyMayUnload) {
    auto getClassObject = entry<DllGetClassObjectFn>("DllGetClassObject");
    auto canUnload = entry<DllCanUnloadNowFn>("DllCanUnloadNow");
    ASSERT_TRUE(getClassObject && canUnload);
    void* out = &out;
    EXPECT_EQ(getClassObject("{00000000-0000-0000-0000-000000000000}", iconlib::kFactoryId, &out),
              iconlib::kNoClass);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(getClassObject(iconlib::kClassId, iconlib::kInterfaceId, &out),
              iconlib::kNoInterface);
    EXPECT_EQ(getClassObject(nullptr, nullptr, &out), iconlib::kNoClass);
    EXPECT_EQ(getClassObject(iconlib::kClassId, iconlib::kFactoryId, nullptr), iconlib::kFailed);
    EXPECT_EQ(canUnload(), iconlib::kOk);

    ASSERT_EQ(getClassObject(iconlib::kClassId, iconlib::kFactoryId, &out), iconlib::kOk);
    auto* factory = static_cast<iconlib::ClassFactory*>(out);
    void* instance = nullptr;
    EXPECT_EQ(factory->CreateInstance(iconlib::kFactoryId, &instance), iconlib::kNoInterface);
    EXPECT_EQ(instance, nullptr);
    ASSERT_EQ(factory->CreateInstance(iconlib::kInterfaceId, &instance), iconlib::kOk);
    factory->Release();
    EXPECT_EQ(canUnload(), iconlib::kFalse); // the instance is still in use
    static_cast<iconlib::ResInterface*>(instance)->Release();
    EXPECT_EQ(canUnload(), iconlib::kOk);
}

TEST_F(IconLibrary, TheIconGroupHoldsEightImages) {
    for (int px : {48, 32, 24, 16}) {
        SCOPED_TRACE(px);
        const QImage palette(QStringLiteral(":/mv_resource/AAA/%1_8.png").arg(px));
        const QImage full(QStringLiteral(":/mv_resource/AAA/%1_32.png").arg(px));
        ASSERT_FALSE(palette.isNull());
        ASSERT_FALSE(full.isNull());
        EXPECT_EQ(palette.size(), QSize(px, px));
        EXPECT_EQ(full.size(), QSize(px, px));
        EXPECT_EQ(palette.format(), QImage::Format_Indexed8);
        EXPECT_LE(palette.colorCount(), 256);
        EXPECT_TRUE(full.hasAlphaChannel());
        EXPECT_EQ(full.pixelColor(0, 0).alpha(), 0); // round, on a clear ground
        EXPECT_EQ(full.pixelColor(px / 2, px / 2).alpha(), 255);
    }
}

TEST_F(IconLibrary, AWindowAndItsOwnersGetBothIcons) {
    ASSERT_EQ(registerLibrary(), iconlib::kOk);
    std::unique_ptr<platform::IconLibrary> icons = platform::CreateIconLibrary();
    ASSERT_NE(icons, nullptr);

    // A window of its own: it is its own top-most owner.
    QWidget alone;
    icons->SetWinIcon(alone.winId());
    EXPECT_TRUE(hasBothIcons(alone.windowHandle()));
    // The group's own 32 and 16 px images, pixel for pixel: not another size scaled to fit.
    const auto image = [](const QPixmap& p) {
        return p.toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto groupImage = [](int px) {
        return QImage(QStringLiteral(":/mv_resource/AAA/%1_32.png").arg(px))
            .convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(image(alone.windowHandle()->property("mvIconBig").value<QPixmap>()), groupImage(32));
    EXPECT_EQ(image(alone.windowHandle()->property("mvIconSmall").value<QPixmap>()),
              groupImage(16));

    // A dialog owned by a window owned by a hidden application window: all three get them.
    QWidget hiddenOwner;
    hiddenOwner.winId();
    QDialog middle(&hiddenOwner);
    middle.show();
    QDialog dialog(&middle);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.windowHandle()->transientParent(), middle.windowHandle());
    ASSERT_EQ(middle.windowHandle()->transientParent(), hiddenOwner.windowHandle());
    EXPECT_FALSE(hasBothIcons(hiddenOwner.windowHandle()));
    icons->SetWinIcon(dialog.winId());
    EXPECT_TRUE(hasBothIcons(dialog.windowHandle()));
    EXPECT_TRUE(hasBothIcons(hiddenOwner.windowHandle()));
    EXPECT_FALSE(hasBothIcons(middle.windowHandle())); // only the window and the top-most owner

    // A handle that is no window of this program changes nothing and does no harm.
    icons->SetWinIcon(0);
    icons->SetWinIcon(static_cast<WId>(0x7ffffff0));
}
