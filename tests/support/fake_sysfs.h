// SPDX-License-Identifier: GPL-3.0-or-later
// A sysfs tree of SCSI devices in a temporary directory, laid out as the kernel lays out the
// parts that the scan reads.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_directory.h"

namespace testing_support {

class FakeSysfs {
  public:
    FakeSysfs() { std::filesystem::create_directories(m_root / "class" / "scsi_device"); }

    [[nodiscard]] const std::filesystem::path& Root() const { return m_root; }

    // class/scsi_device/<address> -> the device's directory, with its type file and nodes.
    void AddDevice(const std::string& address, const std::string& typeText,
                   const std::string& genericNode = {}, const std::string& blockNode = {}) {
        const std::filesystem::path device = m_root / "devices" / address;
        std::filesystem::create_directories(device / "scsi_device" / address);
        Write(device / "type", typeText);
        if (!genericNode.empty()) {
            std::filesystem::create_directories(device / "scsi_generic" / genericNode);
        }
        if (!blockNode.empty()) {
            std::filesystem::create_directories(device / "block" / blockNode);
        }
        std::filesystem::create_symlink(device, device / "scsi_device" / address / "device");
        std::filesystem::create_directory_symlink(device / "scsi_device" / address,
                                                  m_root / "class" / "scsi_device" / address);
    }

    // The class entry stays while the device behind it is gone, as between a hot unplug and
    // the kernel's removal of the entry.
    void RemoveDevice(const std::string& address) {
        std::filesystem::remove_all(m_root / "devices" / address);
    }

    void SetProcName(unsigned host, const std::string& text) {
        const std::filesystem::path dir =
            m_root / "class" / "scsi_host" / ("host" + std::to_string(host));
        std::filesystem::create_directories(dir);
        Write(dir / "proc_name", text);
    }

    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

  private:
    TempDirectory m_directory;
    const std::filesystem::path m_root = m_directory.Path();
};

}  // namespace testing_support
