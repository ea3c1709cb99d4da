#pragma once

// What the icon library and its callers agree on: the class and interface identities, the
// interfaces, and the four entry points every in-process class library exports.
#include <cstdint>

namespace mv::iconlib {

inline constexpr const char* kClassId = "{5B7C1E42-93A6-4F0D-8C21-6A4E0D7B19F3}";
inline constexpr const char* kInterfaceId = "{A1D36F08-2C4B-4E95-B7F0-3E8C5D2A6B14}";
inline constexpr const char* kFactoryId = "{00000001-0000-0000-C000-000000000046}";
inline constexpr const char* kProgId = "MV_Resource.cRes";
inline constexpr const char* kIconName = "AAA";
// The library's file in the program directory.
inline constexpr const char* kLibraryFileName = "libmirelvanta.so";

// Results, as the entry points report them.
inline constexpr int kOk = 0;
inline constexpr int kFalse = 1;
inline constexpr int kNoClass = -2147221231; // the library has no such class
inline constexpr int kNoInterface = -2147467262;
inline constexpr int kFailed = -2147467259;

// _cRes: puts the application icon on a window.
class ResInterface {
public:
    virtual void SetWinIcon(int32_t& hwnd) = 0;
    virtual void Release() = 0;

protected:
    ~ResInterface() = default;
};

// Makes instances of the class.
class ClassFactory {
public:
    virtual int CreateInstance(const char* interfaceId, void** out) = 0;
    virtual void Release() = 0;

protected:
    ~ClassFactory() = default;
};

// The registry of classes the library writes itself into: per user, class identity to
// library path, and the program identifier to the class identity.
inline constexpr const char* kRegistryOrganisation = "Mirelvanta";
inline constexpr const char* kRegistryName = "classes";

} // namespace mv::iconlib

extern "C" {
using DllRegisterServerFn = int (*)();
using DllUnregisterServerFn = int (*)();
using DllGetClassObjectFn = int (*)(const char* classId, const char* interfaceId, void** out);
using DllCanUnloadNowFn = int (*)();
}
