// The readers of part of a settings text against its whole read: a short,
// bounded run of the fuzz target over its seed corpus, and generated edits
// of the kinds a user, an import or the other program makes (the store's
// own saves and hand edits of every kind). Each part reader's result is the
// whole read's, or it yields (see fuzz/FuzzSettingsText.h).
#include "fuzz/FuzzSettingsText.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Both ways, as the fuzz target checks an input.
bool RunOne(const QByteArray& before, const QByteArray& after, std::string& why, SettingsTextFuzz::sTaken& taken)
{
    return SettingsTextFuzz::Check(before, after, why, &taken) && SettingsTextFuzz::Check(after, before, why, &taken);
}

class Edits {
public:
    explicit Edits(uint32_t seed) : m_random(seed) {}

    int Pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }

    // A tree of the store's shape: devices with entries (some of one name),
    // key groups, dials and display members.
    Json::Value Tree()
    {
        static const char* const kPaths[] = {"/A/One.app", "/A/One.app ", "/B/Two.app", "C:\\P\\x.exe", "/A/one.app"};
        Json::Value root(Json::objectValue);
        for (int d = 1 + Pick(2); d > 0; --d) {
            Json::Value& dev = root["DEV" + std::to_string(d)];
            for (int e = Pick(4); e > 0; --e) {
                Json::Value entry(Json::objectValue);
                entry["AppPath"] = kPaths[Pick(5)];
                entry["MKeys"]["mkey0"]["CurGroupIndex"] = Pick(4);
                entry["HKeys"]["key0"]["EKFunc"] = Pick(9);
                dev["Apps"].append(entry);
            }
            if (!dev.isMember("Apps"))
                dev["Apps"] = Json::Value(Json::arrayValue);
            dev["KeyCfgGroupNum"] = "0";
            dev["MKeys"]["mkey0"]["CurGroupIndex"] = 0;
            dev["MKeys"]["mkey1"]["CurGroupIndex"] = 1;
            if (Pick(2))
                dev["KeyGroup"]["0"]["MKeys"]["mkey0"]["CurGroupIndex"] = 2;
            for (const auto& m : DriverMembers::DisplayMembers(Pick(3) - 1))
                dev[m.first] = m.second;
            dev["DormantTime"] = Pick(100);
        }
        return root;
    }

    // The store's own save of a changed tree: a value, an entry added or
    // removed, a device added.
    QByteArray Saved(Json::Value tree, const QByteArray& bom)
    {
        Json::Value& dev = tree[tree.getMemberNames()[size_t(Pick(int(tree.size())))]];
        switch (Pick(4)) {
        case 0: dev["DormantTime"] = 1000 + Pick(9); break;
        case 1: dev["Apps"].append(Json::Value(Json::objectValue))["AppPath"] = "/N/New.app"; break;
        case 2: {
            Json::Value removed;
            if (!dev["Apps"].empty())
                dev["Apps"].removeIndex(Json::ArrayIndex(Pick(int(dev["Apps"].size()))), &removed);
            break;
        }
        default: tree["DEV9"]["Apps"] = Json::Value(Json::arrayValue); break;
        }
        return bom + QByteArray::fromStdString(ZJson::CompactText(tree));
    }

    // Places between two words of a text outside its strings (after an
    // opening bracket, a comma or a colon).
    std::vector<int> Gaps(const QByteArray& text)
    {
        std::vector<int> gaps;
        bool inString = false;
        for (int i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[' || c == ',' || c == ':') {
                gaps.push_back(i + 1);
            }
        }
        return gaps;
    }

    // The places of a byte outside strings.
    std::vector<int> Places(const QByteArray& text, char wanted)
    {
        std::vector<int> at;
        bool inString = false;
        for (int i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == wanted) {
                at.push_back(i);
            }
        }
        return at;
    }

    // One hand edit of the kinds a user makes.
    QByteArray HandEdit(QByteArray text)
    {
        static const char* const kEnds[] = {"\n", "\r", "\r\n"};
        const std::vector<int> gaps = Gaps(text);
        const int gap = gaps.empty() ? text.size() : gaps[size_t(Pick(int(gaps.size())))];
        switch (Pick(10)) {
        case 0: return text.insert(gap, QByteArray("// note") + kEnds[Pick(3)]);
        case 1: return text.insert(gap, QByteArray("/* note") + kEnds[Pick(3)] + "*/");
        case 2: return text.insert(gap, Pick(2) ? " \t" : "\r\n  ");
        case 3: {
            // A closing brace or bracket moved one word on, or back.
            const std::vector<int> closing = Places(text, Pick(2) ? '}' : ']');
            if (closing.empty())
                return text;
            const int from = closing[size_t(Pick(int(closing.size())))];
            const char c = text[from];
            text.remove(from, 1);
            const std::vector<int> after = Places(text, ',');
            auto next = std::lower_bound(after.begin(), after.end(), from);
            const int to = Pick(2) && next != after.end() ? *next + (Pick(2) ? 0 : 1) : std::max(0, from - 1 - Pick(6));
            return text.insert(to, c);
        }
        case 4: {
            // A member given twice: one copied after a comma of its object.
            const std::vector<int> commas = Places(text, ',');
            if (commas.empty())
                return text;
            const int at = commas[size_t(Pick(int(commas.size())))];
            const int colon = text.lastIndexOf("\":", at);
            const int name = colon > 0 ? text.lastIndexOf('"', colon - 1) : -1;
            if (name < 0)
                return text;
            return text.insert(at + 1, text.mid(name, at - name) + ",");
        }
        case 5: {
            // A value nested deep.
            const std::vector<int> colons = Places(text, ':');
            if (colons.empty())
                return text;
            const int at = colons[size_t(Pick(int(colons.size())))] + 1;
            const int levels = 990 + Pick(12);
            text.insert(at, QByteArray("[").repeated(levels) + "1" + QByteArray("]").repeated(levels) + ",\"deep\":");
            return text;
        }
        case 6: {
            // An array's elements replaced by a comment.
            const std::vector<int> open = Places(text, '[');
            if (open.empty())
                return text;
            const int at = open[size_t(Pick(int(open.size())))];
            const int close = text.indexOf(']', at);
            return text.replace(at + 1, close - at - 1, QByteArray(" // gone") + kEnds[Pick(3)]);
        }
        case 7: return text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : "\xEF\xBB\xBF" + text;
        case 8: return text.replace("\n", "\r\n");
        default: return text.remove(gap, 1 + Pick(3));
        }
    }

private:
    std::mt19937 m_random;
};

} // namespace

TEST(SettingsTextFuzz, SeedCorpus)
{
    const std::vector<QByteArray> seeds = TestHelper::FuzzSeeds("settings_text");
    ASSERT_FALSE(seeds.empty());
    std::string why;
    for (const QByteArray& s : seeds)
        ASSERT_TRUE(SettingsTextFuzz::RunOne(reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size()), why))
            << why;
}

TEST(SettingsTextFuzz, GeneratedSavesAndHandEditsReadAsTheWholeRead)
{
    Edits edits(20261217);
    std::string why;
    SettingsTextFuzz::sTaken taken;
    for (int round = 0; round < 400; ++round) {
        const Json::Value tree = edits.Tree();
        const QByteArray bom = edits.Pick(4) == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        QByteArray before = bom + QByteArray::fromStdString(ZJson::CompactText(tree));
        // A text a user edited before, sometimes.
        if (edits.Pick(3) == 0)
            before = edits.HandEdit(before);
        QByteArray after = edits.Pick(2) ? edits.Saved(tree, bom) : before;
        for (int n = edits.Pick(3); n > 0; --n)
            after = edits.HandEdit(after);
        ASSERT_TRUE(RunOne(before, after, why, taken)) << "round " << round << ": " << why;
    }
    // Each fast path gave its own result often, not only yielded.
    EXPECT_GT(taken.patched, 50);
    EXPECT_GT(taken.judged, 50);
    EXPECT_GT(taken.inPlace, 50);

}
