#include "shim/sg_backend.h"

#include "aspi/srb.h"

namespace shim {
namespace {

// Until real drives are reached, the real side of the layer is a bus with no adapters.
class NoAdapters final : public Backend {
  public:
    [[nodiscard]] bool Present() const override { return true; }
    [[nodiscard]] std::uint32_t SupportInfo() override { return std::uint32_t{aspi::SS_COMP} << 8; }
    AdapterAnswer InquireAdapter(std::uint8_t) override {
        AdapterAnswer answer;
        answer.status = aspi::SS_INVALID_HA;
        return answer;
    }
    DeviceAnswer DeviceType(std::uint8_t, std::uint8_t, std::uint8_t) override {
        return DeviceAnswer{aspi::SS_INVALID_HA, 0};
    }
    void StartCommand(const ScsiCommand&, Completion done) override {
        ScsiResult result;
        result.status = aspi::SS_INVALID_HA;
        done(result);
    }
};

}  // namespace

std::unique_ptr<Backend> MakeSgBackend() {
    return std::make_unique<NoAdapters>();
}

}  // namespace shim
