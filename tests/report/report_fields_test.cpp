// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "report/report_fields.h"

namespace {

template <typename Field>
std::vector<std::string> JsonNames(std::span<const Field> fields) {
    std::vector<std::string> names;
    for (const Field& field : fields) {
        if (!field.json.empty()) {
            names.emplace_back(field.json);
        }
    }
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// A member the writers write and the schema does not know (or the other way round) fails here,
// before any bus is run; what nests is written by hand and named here.
TEST(ReportFields, NameWhatTheSchemaRequiresAndNothingElse) {
    std::ifstream file(TOCINFO_REPORT_SCHEMA);
    ASSERT_TRUE(file) << TOCINFO_REPORT_SCHEMA;
    const nlohmann::json definitions = nlohmann::json::parse(file).at("definitions");
    struct Case {
        const char* definition;
        std::vector<std::string> described;
        std::vector<std::string> nested;
    };
    const Case cases[] = {
        {"drive", JsonNames(report::DriveFields()), {"disc", "errors"}},
        {"disc", JsonNames(report::DiscFields()), {"tracks", "cdText", "hiddenTrack", "gapSearch"}},
        {"track", JsonNames(report::TrackFields()), {"indexes"}},
        {"listedDrive", JsonNames(report::ListedDriveFields()), {"errors"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        const nlohmann::json& definition = definitions.at(c.definition);
        std::vector<std::string> written = c.described;
        written.insert(written.end(), c.nested.begin(), c.nested.end());
        std::vector<std::string> properties;
        for (const auto& [name, schema] : definition.at("properties").items()) {
            properties.push_back(name);
        }
        // Sorted, not made sets: a name described twice is a fault too.
        EXPECT_EQ(Sorted(written), Sorted(properties));
        EXPECT_EQ(Sorted(written),
                  Sorted(definition.at("required").get<std::vector<std::string>>()))
            << "every member is written, null or not";
        EXPECT_EQ(definition.at("additionalProperties"), false);
    }
}

}  // namespace
