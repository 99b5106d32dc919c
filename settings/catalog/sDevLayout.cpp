/*
 * Builds the numbered key names and finds a key by its name in a layout's lists.
 */
#include "settings/catalog/sDevLayout.h"

QString sDevLayout::HKeyName(int i) { return QStringLiteral("HKey%1").arg(i); }
QString sDevLayout::MKeyName(int i) { return QStringLiteral("MKey%1").arg(i); }
QString sDevLayout::SKeyName(int i) { return QStringLiteral("SKey%1").arg(i); }

bool sDevLayout::FindKeyInfo(const std::vector<sDevKey>& keys, QString name, sDevKey& key)
{
    const QString wanted = name.trimmed();
    for (const sDevKey& k : keys) {
        if (k.KeyName.trimmed() == wanted) {
            key = k;
            return true;
        }
    }
    return false;
}

bool sDevLayout::GetKeyInfo(QString name, sDevKey& key) const
{
    // The chain stops at the first list holding the name, so `key` is written at most once and
    // stays untouched without a match.
    return FindKeyInfo(HKeys, name, key) || FindKeyInfo(SKeys, name, key)
        || FindKeyInfo(MKeys, name, key);
}
