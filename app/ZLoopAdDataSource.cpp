/*
 * Supplies the carousel with pictures from two sources: a stored server list and, while that list
 * is empty, the configured pictures for the current region. Incoming lists are moved to the
 * application's thread before they replace the stored one, so the vector needs no lock. Counting
 * and lookup choose their source by the same emptiness test, and InitDefaultCfg has to run before
 * the defaults can yield anything.
 */
#include "app/ZLoopAdDataSource.h"

#include "services/update/ZRegion.h"
#include "common/base/ZJsonRead.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace {
const QString kFallback = QStringLiteral("skin/Images1/UI/ad1.jpg");
const QString kDefaultFolder = QStringLiteral("skin/Images1/UI/ADLoop/");
} // namespace

std::vector<sAdInfo> ZLoopAdDataSource::m_vectAdInfo;
Json::Value AD_DefaultCfg::m_vCfg;

void ZLoopAdDataSource::SetData(Json::Value& list)
{
    if (!list.isArray() || list.empty())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The queued call runs after this function has returned, so it carries its own copy rather
        // than the caller's reference.
        const Json::Value copy = list;
        QMetaObject::invokeMethod(app, [copy] { Store(copy); }, Qt::QueuedConnection);
        return;
    }
    Store(list);
}

void ZLoopAdDataSource::Store(const Json::Value& list)
{
    m_vectAdInfo.clear();
    for (const Json::Value& e : list)
        m_vectAdInfo.push_back({ZJson::String(e, "ImgSavePath"), ZJson::String(e, "url")});
}

int ZLoopAdDataSource::GetAdCount()
{
    return m_vectAdInfo.empty() ? AD_DefaultCfg::GetPicCount() : static_cast<int>(m_vectAdInfo.size());
}

bool ZLoopAdDataSource::GetAdInfo(int i, sAdInfo& info)
{
    // The default branch sets only the picture, so a link left from an earlier call must go here.
    info.strUrl.clear();
    if (!m_vectAdInfo.empty()) {
        const int n = static_cast<int>(m_vectAdInfo.size());
        info = m_vectAdInfo[std::min(std::max(i, 0), n - 1)];
        if (!QFileInfo(info.strImgPath).isFile())
            info.strImgPath = kFallback;
    } else {
        info.strImgPath = kDefaultFolder + AD_DefaultCfg::GetPicPath(i);
    }
    if (AppConfig::DisableAdPicLoop())
        info.strImgPath = kFallback;
    return true;
}

void AD_DefaultCfg::InitDefaultCfg() { m_vCfg = ZResLoader::GetJson(QStringLiteral("ADLoop/AdCfg.js")); }

const Json::Value* AD_DefaultCfg::Pictures()
{
    if (!m_vCfg.isObject())
        return nullptr;
    const std::string region = ZRegion::GetCurrentRegionCode().toStdString();
    // The fallback list serves only a region without an entry; an entry that is not an array gives
    // null, hence a count of 0.
    const Json::Value* list = m_vCfg.find(region.data(), region.data() + region.size());
    if (!list)
        list = m_vCfg.find("Defualt", "Defualt" + 7);
    return list && list->isArray() ? list : nullptr;
}

int AD_DefaultCfg::GetPicCount()
{
    const Json::Value* list = Pictures();
    return list ? static_cast<int>(list->size()) : 0;
}

QString AD_DefaultCfg::GetPicPath(int i)
{
    const Json::Value* list = Pictures();
    if (!list || list->empty())
        return QString();
    // With three pictures, index 5 reads entry 2 and index -1 reads entry 0; the empty check above
    // keeps the upper bound from becoming -1.
    const Json::Value& e = (*list)[static_cast<Json::ArrayIndex>(std::min(std::max(i, 0), int(list->size()) - 1))];
    return ZJson::ToText(e);
}
