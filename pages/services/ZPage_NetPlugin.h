// Plugin store page: one row per store entry with its picture, texts, a
// progress row and an enable button that downloads the package, unpacks it
// into the plugin folder and posts "CMD_PLUGIN_DOWN_FINISH". Main thread only;
// downloads run on the rows' shared downloader.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "services/download/DownFileInfo.h"
#include "services/plugins/sNetPluginInfo.h"
#include "skin/ZContainerUI.h"

#include <QWidget>

class ZButton;
class ZDownLoader;
class ZHProgressBar;
class ZListUI;

class ZPluginCell : public ZContainerUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    ZPluginCell(sNetPluginInfo& info, QWidget* parent);
    virtual QString GetCellClass() { return QStringLiteral("ZPluginCell"); }
    QString GetPropClass() override { return QStringLiteral("ZPluginCell"); }
    void OnCmd(QString name, sCmdParam& param) override;

    void OnDownProgress(sCmdParam& param);
    void OnDownFinished(sCmdParam& param);
    void OnDownFail(sCmdParam& param);
    ZButton* CreateBtn(QString name, QString text, int width);

    // The package's file while it downloads.
    QString DownloadFile() const;
    const sNetPluginInfo& Info() const { return m_Info; }

    // Shared by all rows, made on first use.
    static ZDownLoader& DownLoader();

public slots:
    void OnBtnClicked(ZButton* button);

private:
    bool IsMine(sCmdParam& param, DownFileInfo& info) const;
    void OfferRetry();
    // Unpacks the finished package into its folder of the plugin folder.
    bool Install(const QString& package);

    sNetPluginInfo m_Info;
    ZHProgressBar* m_pProgress = nullptr;
};

class ZPage_NetPlugin : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZPage_NetPlugin(QWidget* parent);
    void UpdatePluginList();
    void OnFlashPluginList();
    void OnCmd(QString name, sCmdParam& param) override;
    ZButton* CreateBtn(QString name, QString text, int width);
    ZListUI* BuildBody();

    ZListUI* List() const { return m_pList; }

public slots:
    void OnBtnClicked(ZButton* button);

private:
    ZListUI* m_pList = nullptr;
};
