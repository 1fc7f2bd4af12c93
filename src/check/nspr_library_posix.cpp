#include "nspr_library.h"

#include <cstdint>
#include <link.h>
#include <prinit.h>

namespace {

struct object_search {
  std::uintptr_t address;
  std::string file;
};

// The loaded object whose segments hold the address: its file as the loader
// named it. (dladdr tells the same, but looks for the nearest symbol too.)
int holds_address(struct dl_phdr_info* info, std::size_t, void* data) {
  object_search* search = static_cast<object_search*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD && search->address >= start &&
        search->address < start + segment.p_memsz) {
      search->file = info->dlpi_name ? info->dlpi_name : "";
      return 1;
    }
  }
  return 0;
}

}  // namespace

std::string nspr_library_file() {
  object_search search{reinterpret_cast<std::uintptr_t>(&PR_GetVersion), ""};
  dl_iterate_phdr(holds_address, &search);
  return search.file;
}
