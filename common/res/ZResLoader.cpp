/*
 * Looks up resources in one shared archive, first by bare name and then with the skin root put in
 * front. SetResZip chooses the archive and SetResRoot the prefix, which may change while the
 * archive stays open.
 */
#include "common/res/ZResLoader.h"

ZUnZip ZResLoader::m_ResZip;
QString ZResLoader::m_strRoot;

namespace {

// Backgrounds, icons and key pictures asked for again by every page that
// shows them; the whole skin decoded takes less.
const qint64 kKeptSkinBytes = qint64(64) << 20;

} // namespace

bool ZResLoader::SetResZip(QString path)
{
    m_ResZip.KeepDecodedImages(kKeptSkinBytes);
    return m_ResZip.OpenZip(path);
}

void ZResLoader::SetResRoot(QString root)
{
    m_strRoot = root;
}

QImage* ZResLoader::GetImgP(QString name)
{
    QImage* img = m_ResZip.GetImgP(name);
    if (img && !img->isNull())
        return img;
    // Frees the null image of an entry that did not decode; deleting a null pointer does nothing.
    delete img;
    return m_ResZip.GetImgP(m_strRoot + name);
}

QImage ZResLoader::GetImg(QString name)
{
    QImage img = m_ResZip.GetImg(name);
    if (!img.isNull())
        return img;
    // The root is joined without a separator, so it must bring its own slash: "Skin/" and "a.png"
    // give "Skin/a.png".
    return m_ResZip.GetImg(m_strRoot + name);
}

QIcon* ZResLoader::GetIconP(QString name)
{
    QIcon* icon = m_ResZip.GetIconP(name);
    if (icon && !icon->isNull())
        return icon;
    delete icon;
    return m_ResZip.GetIconP(m_strRoot + name);
}

QIcon ZResLoader::GetIcon(QString name)
{
    QIcon icon = m_ResZip.GetIcon(name);
    if (!icon.isNull())
        return icon;
    return m_ResZip.GetIcon(m_strRoot + name);
}

Json::Value ZResLoader::GetJson(QString name)
{
    Json::Value value = m_ResZip.GetJson(name);
    if (!value.isNull())
        return value;
    return m_ResZip.GetJson(m_strRoot + name);
}

bool ZResLoader::GetFileData(QString name, QByteArray& data)
{
    // An entry of zero bytes counts as missing.
    data = m_ResZip.GetZipItemData(name);
    return !data.isEmpty();
}
