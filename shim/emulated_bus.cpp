#include "shim/emulated_bus.h"

namespace shim {

std::unique_ptr<Backend> LoadEmulatedBus(const std::string& path, std::ostream& errors) {
    errors << "ASPIshim: " << path << ": the emulated bus is not built yet\n";
    return nullptr;
}

}  // namespace shim
