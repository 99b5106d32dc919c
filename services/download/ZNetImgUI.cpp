/*
 * Shows a default picture until the picture of a web address is on disk. SetURL turns the address
 * into a cache path and either shows the file found there or hands address and path to the shared
 * download centre. The centre's finished message comes back through OnCmd, which records the file
 * and shows it if the address is still the control's own. The save folder and the record of
 * fetched files are static, so the controls share them.
 */
#include "services/download/ZNetImgUI.h"

#include "common/bus/ZCmd.h"
#include "common/files/ZDirObj.h"
#include "common/files/ZMD5.h"
#include "common/sys/ZGlobal.h"
#include "services/download/DownFileInfo.h"
#include "services/download/ZNetImgDownLoadCenter.h"
#include "services/update/ZHttpRequest.h"
#include "services/update/ZNetEnd.h"

#include <QFileInfo>
#include <QImage>

QString ZNetImgUI::m_strSaveDirectory;
std::map<QString, QString> ZNetImgUI::m_mapUrlToLocalImg;

namespace {

QString DefaultSaveDirectory()
{
    return ZGlobal::GetResPath() + "/NetImg";
}

} // namespace

ZNetImgDownLoadCenter& ZNetImgUI::DownLoadCenter()
{
    // The request registry that stopping the centre uses must outlive it:
    // made first, it is destroyed last.
    ZHttpRequest::ReopenThread(nullptr);
    static ZNetImgDownLoadCenter center;
    // Its worker ends with the network's threads.
    static const bool stopsWithTheApplication = [] {
        // Added once, on the first call, because this runs as the initialiser of a static.
        ZNetEnd::Add([] { center.Stop(); });
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
    return center;
}

ZNetImgUI::ZNetImgUI(QString defaultImg, QString url) : ZControlUI(nullptr)
{
    SetNormalImage(defaultImg);
    m_strDefImg = defaultImg;
    // SetURL stores only an address beginning with "http"; stored here too, any other text still
    // comes back from GetURL.
    m_strURL = url;
    SetURL(url);
}

ZNetImgUI::ZNetImgUI(QImage* img, QString url) : ZControlUI(nullptr)
{
    SetNormalImage(img);
    m_strURL = url;
    SetURL(url);
}

void ZNetImgUI::SetURL(QString url)
{
    if (url.isEmpty()) {
        SetNormalImage(m_strDefImg);
        return;
    }
    if (!url.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return;
    m_strURL = url;
    m_strLocalPath = UrlToFilePathName(url);
    const QFileInfo cached(m_strLocalPath);
    // An empty file counts as missing, so its address is fetched again.
    if (cached.isFile() && cached.size() > 0)
        ShowFile(m_strLocalPath);
    else
        DownLoadCenter().StartDown(url, m_strLocalPath);
}

void ZNetImgUI::SetDefaultImg(QString img)
{
    SetNormalImage(img);
    m_strDefImg = img;
}

void ZNetImgUI::ShowFile(const QString& path)
{
    // The path is taken as it stands (skin image texts drop blanks).
    SetNormalImage(new QImage(path));
}

void ZNetImgUI::OnCmd(QString name, sCmdParam& param)
{
    if (name != QLatin1String(MSG_ImgDownFinshed))
        return;
    DownFileInfo info;
    info.FromJson(param.vParam);
    // The message may concern another control's address, or one this control has since exchanged
    // for a new one.
    if (info.strURL != m_strURL)
        return;
    AddRecord(m_strURL, info.strFileFullName);
    ShowFile(info.strFileFullName);
}

void ZNetImgUI::SetSaveDirectory(QString dir)
{
    // A folder that cannot be made is stored as empty text, which GetSaveDirectory reads as the
    // default.
    m_strSaveDirectory = ZDirObj::CreateDir(dir) ? dir : QString();
}

QString ZNetImgUI::GetSaveDirectory()
{
    return m_strSaveDirectory.isEmpty() ? DefaultSaveDirectory() : m_strSaveDirectory;
}

bool ZNetImgUI::IsValidSuffix(QString suffix)
{
    if (suffix.isEmpty())
        return false;
    // Only letters and digits may reach the file name: "PNG" passes, while "png?w=1" fails on the
    // '?' and UrlToFilePathName falls back to "jpg".
    static const QString allowed = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    for (const QChar c : suffix.toLower())
        if (!allowed.contains(c))
            return false;
    return true;
}

QString ZNetImgUI::UrlToFilePathName(QString url)
{
    QString suffix = ZDirObj::GetFileType(url);
    if (!IsValidSuffix(suffix))
        suffix = QStringLiteral("jpg");
    return GetSaveDirectory() + "/" + ZMD5::CStringToMd5(url) + "." + suffix;
}

void ZNetImgUI::AddRecord(QString url, QString path)
{
    m_mapUrlToLocalImg.emplace(url, path);
}

QString ZNetImgUI::FindLocalImg(QString url)
{
    const auto it = m_mapUrlToLocalImg.find(url);
    return it == m_mapUrlToLocalImg.end() ? QString() : it->second;
}
