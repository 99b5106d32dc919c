// The lookup of an application's entry: whatever way it is made, it finds
// the first entry whose path has the application's key (EKApps::Key).
#include "settings/store/EKApps.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The lookup by its definition.
const Json::Value* FirstWithKey(const Json::Value& node, const QString& app)
{
    const QString wanted = EKApps::Key(app);
    if (wanted.isEmpty())
        return nullptr;
    for (const Json::Value& entry : node["Apps"]) {
        const QString path = EKApps::PathOf(entry);
        if (!path.isEmpty() && EKApps::Key(path) == wanted)
            return &entry;
    }
    return nullptr;
}

// Paths of pieces that the key treats each its own way: case, blanks at
// either end, '\' for '/', a bundle's "Contents", "/" at the end, and
// letters beyond ASCII (some of which fold to ASCII ones, or are written
// in two forms).
std::string RandomPath(std::mt19937& rng)
{
    static const std::vector<std::string> pieces = {
        "/", "\\", "/Applications/", "Paint", "PAINT", "paint", ".app", ".APP", ".App", "/Contents/",
        "/contents/", "/CONTENTS/MacOS/x", "Contents", " ", "\t", "\v", "\r\n", "\x0c", "a", "Z", "k",
        "\xE2\x84\xAA" /* Kelvin sign */, "\xC5\xBF" /* long s */, "s", "\xC3\xA9" /* é */,
        "e\xCC\x81" /* e and a combining acute */, "\xC3\x89", "\xC2\xA0" /* no-break space */,
        "\xC2\x85", "\xEF\xAC\x80" /* ff ligature */, "ff", ".", std::string("\0", 1)};
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::string path;
    const int n = std::uniform_int_distribution<int>(0, 7)(rng);
    for (int i = 0; i < n; ++i)
        path += pieces[piece(rng)];
    return path;
}

TEST(EKAppsFind, FindsTheFirstEntryOfTheKeyForEveryPath)
{
    std::mt19937 rng(20261218);
    for (int round = 0; round < 300; ++round) {
        Json::Value node(Json::objectValue);
        Json::Value& apps = node["Apps"];
        apps = Json::Value(Json::arrayValue);
        std::vector<std::string> paths;
        for (int i = 0; i < 12; ++i) {
            const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
            Json::Value entry(Json::objectValue);
            if (kind == 0) {
                apps.append(Json::Value("no object"));
                continue;
            }
            if (kind == 1)
                entry["AppPath"] = 7;   // no text
            else {
                paths.push_back(RandomPath(rng));
                entry["AppPath"] = paths.back();
            }
            apps.append(entry);
        }
        for (int q = 0; q < 20; ++q) {
            std::string asked = RandomPath(rng);
            if (!paths.empty() && q % 2 == 0)
                asked = paths[size_t(q / 2) % paths.size()];
            const QString app = QString::fromStdString(asked);
            ASSERT_EQ(EKApps::Find(&node, app), FirstWithKey(node, app))
                << "asked \"" << asked << "\" in " << node.toStyledString();
        }
    }
}

TEST(EKAppsFind, CaseBlanksSeparatorsAndBundlesOfASCIIPaths)
{
    Json::Value node(Json::objectValue);
    for (const char* path : {" /Applications/Paint.app/ ", "C:\\Tools\\Draw.APP", "/Applications/\xE2\x84\xAA" "ey.app" /* Kelvin sign */})
        node["Apps"].append(Json::Value(Json::objectValue))["AppPath"] = path;
    const Json::Value& apps = node["Apps"];
    struct Case {
        const char* app;
        const Json::Value* found;
    } cases[] = {
        {"/applications/PAINT.app", &apps[0]},
        {"/Applications/Paint.app/Contents/MacOS/Paint", &apps[0]},
        {"\t/Applications/Paint.app//", &apps[0]},
        {"C:/tools/draw.app", &apps[1]},
        {"/Applications/KEY.app", &apps[2]},   // the Kelvin sign is a K
        {"/Applications/Paint", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EKApps::Find(&node, QString::fromUtf8(c.app)), c.found) << c.app;
}

} // namespace
