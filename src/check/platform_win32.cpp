#include "platform.h"

#include <string>
#include <windows.h>

namespace {

// MinGW links the C runtime of its configuration: the old msvcrt.dll or the
// Universal one.
#if defined(_UCRT)
const char c_runtime[] = "ucrt", c_runtime_dll[] = "ucrtbase.dll";
#else
const char c_runtime[] = "msvcrt", c_runtime_dll[] = "msvcrt.dll";
#endif

std::string dotted(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
         std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

// The version of the runtime's DLL, as its resources give it.
std::string file_version(const char* dll) {
  const HMODULE module = GetModuleHandleA(dll);
  char path[MAX_PATH];
  const DWORD n = module ? GetModuleFileNameA(module, path, sizeof path) : 0;
  if (n == 0 || n >= sizeof path)
    return "";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0)
    return "";
  std::string info(size, '\0');
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path, 0, size, &info[0]) ||
      !VerQueryValueA(&info[0], "\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof *fixed)
    return "";
  return dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
}

// ntdll's function of that name, or null.
template <typename F>
F ntdll_function(const char* name) {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const FARPROC function = ntdll ? GetProcAddress(ntdll, name) : nullptr;
  // Through void (*)(), which GCC lets become any function type.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(function));
}

// GetVersionEx answers what the program's manifest asks for; ntdll's own
// call tells the truth.
void add_windows_version(platform_facts* facts) {
  const auto rtl_get_version = ntdll_function<LONG(WINAPI*)(OSVERSIONINFOW*)>("RtlGetVersion");
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  facts->kernel_system = "Windows";
  if (rtl_get_version && rtl_get_version(&version) == 0)
    facts->kernel_release = std::to_string(version.dwMajorVersion) + "." +
                            std::to_string(version.dwMinorVersion) + "." +
                            std::to_string(version.dwBuildNumber);
  SYSTEM_INFO info;
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: facts->kernel_machine = "x86_64"; break;
    case PROCESSOR_ARCHITECTURE_INTEL: facts->kernel_machine = "x86"; break;
    case PROCESSOR_ARCHITECTURE_ARM64: facts->kernel_machine = "arm64"; break;
    default: break;
  }
}

// Wine's ntdll has calls of its own that name it and the system it runs on.
void add_wine(platform_facts* facts) {
  const auto wine_version = ntdll_function<const char*(CDECL*)()>("wine_get_version");
  const auto host_version =
      ntdll_function<void(CDECL*)(const char**, const char**)>("wine_get_host_version");
  if (wine_version && wine_version())
    facts->wine_version = wine_version();
  const char* system = nullptr;
  const char* release = nullptr;
  if (host_version)
    host_version(&system, &release);
  if (system && release)
    facts->wine_host = std::string(system) + " " + release;
}

}  // namespace

void add_system_facts(platform_facts* facts) {
  facts->c_library = c_runtime;
  facts->c_library_version = file_version(c_runtime_dll);
  add_windows_version(facts);
  add_wine(facts);
  facts->offset_bits = 64;  // the Win32 calls take 64-bit offsets
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  facts->page_size = static_cast<long>(info.dwPageSize);
}
