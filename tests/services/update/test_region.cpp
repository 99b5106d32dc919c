/*
 * Tests how a region code is taken from the default locale and how names are found in the region
 * table. Both depend on process-wide state: the default QLocale, put back by a scope object after
 * each case, and ZRegion::m_vRegion, which the table test empties at its start and end.
 */
#include "services/update/ZRegion.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    // A default-constructed QLocale copies the current default. Members are initialised before the
    // constructor's body, so this holds the locale from before setDefault.
    QLocale m_old;
};

TEST(Region, CodeFromTheLocale)
{
    // The country decides, not the language: German in Switzerland gives CH.
    const std::pair<QLocale, const char*> cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), "US" },
        { QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), "CN" },
        { QLocale(QLocale::German, QLocale::Switzerland), "CH" },
        { QLocale::c(), "C" },
    };
    for (const auto& c : cases) {
        LocaleScope scope(c.first);
        EXPECT_EQ(ZRegion::GetCurrentRegionCode(), QString::fromLatin1(c.second)) << c.second;
    }
}

TEST(Region, NamesFromTheTable)
{
    ZRegion::m_vRegion = Json::Value();
    EXPECT_EQ(ZRegion::RegionCodeToEnglishName(QStringLiteral("CN")), QString());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("region.json"));
    {
        // The inner block closes the file, which writes out its buffer, before InitRegion reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"([{"ab": "cn", "region": "中国", "EnglishName": "China"},
                    {"ab": "US", "region": "美国", "EnglishName": "USA"},
                    {"ab": "US", "region": "美利坚", "EnglishName": "United States"},
                    {"ab": 7, "EnglishName": "odd"}])");
    }
    ZRegion::InitRegion(path, QString());
    const struct {
        const char* code;
        const char* english;
        const char* chinese;
    } cases[] = {
        { "CN", "China", "中国" },
        { "zh-cn", "China", "中国" },          // the part after the last "-", any case
        { "zh_CN", "", "" },                    // "_" is no separator here
        { "US", "United States", "美利坚" },    // the later entry wins
        { "JP", "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZRegion::RegionCodeToEnglishName(QString::fromUtf8(c.code)), QString::fromUtf8(c.english)) << c.code;
        EXPECT_EQ(ZRegion::RegionCodeToChineseName(QString::fromUtf8(c.code)), QString::fromUtf8(c.chinese)) << c.code;
    }

    // A file that does not open keeps the table.
    ZRegion::InitRegion(dir.filePath(QStringLiteral("none.json")), QString());
    EXPECT_EQ(ZRegion::RegionCodeToEnglishName(QStringLiteral("CN")), QStringLiteral("China"));
    // Unlike a file that cannot be opened, an empty array is a valid table and replaces the old
    // one.
    Json::Value empty(Json::arrayValue);
    ZRegion::InitRegion(empty);
    EXPECT_EQ(ZRegion::RegionCodeToEnglishName(QStringLiteral("CN")), QString());
    ZRegion::m_vRegion = Json::Value();
}

} // namespace
