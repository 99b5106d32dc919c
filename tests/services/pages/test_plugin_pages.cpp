// The plugin pages: installed plugins, the store with its downloads, the tab.
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "services/download/ZDownLoader.h"
#include "services/download/ZNetImgUI.h"
#include "services/pages/ZPage_LocalPlugin.h"
#include "services/pages/ZPage_NetPlugin.h"
#include "services/pages/ZPluginPage.h"
#include "services/pages/ZPluginRowParts.h"
#include "services/plugins/ZNetPluginMng.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZProgressBar.h"
#include "tests/services/download/DownloadFixture.h"
#include "tests/services/plugins/PluginFixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

using PluginMng::ZPluginMng;

namespace {

// Starts from the valid member set and replaces the description and the icon. Both values go into
// one arg() call, so a percent sign in the identifier is not taken for a placeholder; "Tool" gives
// the summary "Tool does things".
PluginFixture::Members Package(const QString& id, const QString& name)
{
    PluginFixture::Members m = PluginFixture::Valid();
    m["Version.js"] = QStringLiteral(R"({"PluginID": "%1", "PluginName": "%2", "Summary": "%2 does things", "Version": "2.0.1"})")
                          .arg(id, name).toUtf8();
    m["Icon.png"] = ResTest::Png(64, 64, 0xFF2A7AE2);
    return m;
}

// Answers the uninstall question as soon as it is asked.
void AnswerNextQuestion(bool ok)
{
    // Must be armed before the click that asks the question. The timer fires when the event loop
    // next runs, which is while the dialog is waiting for its answer. If no such dialog is visible
    // by then, nothing is clicked.
    QTimer::singleShot(0, [ok] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<ZMsgDlg*>(w))
                if (dlg->isVisible())
                    QTest::mouseClick(ok ? dlg->m_pBtnOK : dlg->m_pBtnCancel, Qt::LeftButton);
    });
}

// What the device page does when a store installation has finished.
class DevicePageStandIn : public ICmdMsgHandler {
public:
    void OnCmd(QString name, sCmdParam&) override
    {
        if (name != "CMD_PLUGIN_DOWN_FINISH")
            return;
        ++finished;
        // The registry is read again before the reload is posted, because the installed page fills
        // its rows from it. In the other order the page could list the state from before the
        // installation.
        ZPluginMng::InitPluginMng();
        ZCmd::PostCmd("CMD_RELOAD_LOCAL_PLUGIN");
    }
    int finished = 0;
};

// Keeps the identifiers of deleted plugins as they were sent and counts finished installations, so
// a test can also show that neither message came.
class DeletedIds : public ICmdMsgHandler {
public:
    void OnCmd(QString name, sCmdParam& param) override
    {
        if (name == "CMD_LOCAL_PLUGIN_DELETED")
            ids << QString::fromStdString(param.vParam.asString());
        if (name == "CMD_PLUGIN_DOWN_FINISH")
            ++finished;
    }
    QStringList ids;
    int finished = 0;
};

class PluginPages : public PluginFixture {
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        ZCmd::InitCmdObj();
        // The resources come from the built application bundle, so that has to exist. The archive
        // is set first, then the root inside it, and the colours are read last because they are
        // loaded through both.
        ASSERT_TRUE(ZResLoader::SetResZip(QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/Res.rs")));
        ZResLoader::SetResRoot(QStringLiteral("skin/UI_light/"));
        ZColorCfg::Init(ZResLoader::GetJson(QStringLiteral("Color.json")));
        ASSERT_TRUE(m_server.IsListening());
    }
    void TearDown() override
    {
        // The store entries are shared by the whole class, so they are emptied here to keep one
        // test's plugins out of the next.
        ZNetPluginMng::m_vectInfo.clear();
        PluginFixture::TearDown();
    }
    // Waits until no posted message is pending. That includes messages posted by a handler on the
    // way, such as the reload that follows a finished installation.
    void Deliver() { TestHelper::WaitUntil([] { return ZCmd::PendingCount() == 0; }); }

    // The cast is unchecked, so the caller has to name the cell type that the list really holds.
    // The result is a snapshot: after a row has been deleted or the list refilled, it must be
    // fetched again.
    template <typename Cell>
    static std::vector<Cell*> Rows(ZListUI* list)
    {
        std::vector<Cell*> rows;
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(static_cast<Cell*>(list->GetItemAt(i)));
        return rows;
    }
    // Finds the button by its object name and gives null if the row has none of that name.
    static ZButton* Button(QWidget* row, const char* name) { return row->findChild<ZButton*>(name); }

    // A store page showing `entries` (the worker's refresh has come and gone).
    std::unique_ptr<ZPage_NetPlugin> StorePage(const std::vector<sNetPluginInfo>& entries)
    {
        DeletedIds seen; // keeps the bus busy-free
        auto page = std::make_unique<ZPage_NetPlugin>(nullptr);
        // Lets the page's own first filling arrive before the entries are replaced. Otherwise it
        // could come later and overwrite what the test has set. Rows must be collected after this
        // function, since UpdatePluginList fills the list again.
        TestHelper::WaitUntil([&] { return page->List()->GetItemCount() > 0; });
        ZNetPluginMng::m_vectInfo = entries;
        page->UpdatePluginList();
        page->resize(700, 420);
        page->show();
        return page;
    }

    // Entries differ in identifier and package address and share the name, version and picture.
    // Progress and end messages are matched by the package address, so it has to be different for
    // each row of a test.
    sNetPluginInfo Entry(const QString& id, const QString& packagePath)
    {
        sNetPluginInfo e;
        e.PluginName = QStringLiteral("Tool");
        e.PluginURL = m_server.Url(packagePath);
        e.ImgURL = m_server.Url("/pk/picture.png");
        e.Summary = QStringLiteral("Draws with a key");
        e.PluginID = id;
        e.Version = QStringLiteral("3.1");
        return e;
    }

    LocalHttpServer m_server;
};

TEST_F(PluginPages, InstalledPageListsTheRegistryAndDropsDeletedRows)
{
    AddPlugin("Tool", Package("TOOL000000000001", "Tool"));
    PluginFixture::Members noIcon = Package("PEN0000000000002", "Pen");
    // A plugin without an icon must still get its row.
    noIcon.erase("Icon.png");
    AddPlugin("Pen", noIcon);
    AddPlugin("Twin", Package("TOOL000000000001", "Twin")); // same identifier as Tool
    ZPluginMng::InitPluginMng();

    ZPage_LocalPlugin page;
    EXPECT_EQ(page.List()->GetItemCount(), 0); // filled when the posted reload comes back
    Deliver();
    auto rows = Rows<ZLocalPluginCell>(page.List());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->height(), 138);
    EXPECT_EQ(rows[0]->GetPropClass(), QStringLiteral("ZLocalPluginCell"));
    page.resize(700, 480);
    page.show();

    // The cases build on one another, since they all act on the same page. An unknown identifier
    // removes nothing. The second matches despite its spaces and lower case and takes Tool but
    // leaves Twin, and the third then takes Pen. The list is in order of name, not in the order of
    // adding.
    struct Case {
        const char* id;
        std::vector<QString> left; // program folders of the rows that stay
    } cases[] = {
        { "NOBODY", { "Pen", "Tool", "Twin" } },
        { "  tool000000000001 ", { "Pen", "Twin" } }, // the upper of the two only
        { "pen0000000000002", { "Twin" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ZCmd::PostCmd("CMD_LOCAL_PLUGIN_DELETED", sCmdParam(0, 0, Json::Value(c.id)));
        Deliver();
        std::vector<QString> left;
        for (ZLocalPluginCell* row : Rows<ZLocalPluginCell>(page.List()))
            left.push_back(QFileInfo(QFileInfo(row->Info().AppPath).path()).fileName());
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(PluginPages, UninstallAsksThenRemovesExactlyThePluginsFolder)
{
    AddPlugin("Tool", Package("TOOL000000000001", "Tool"));
    // Its folder name begins with that of the plugin to be removed, so a deletion that matched by
    // prefix would take it too.
    AddPlugin("Toolbox", Package("BOX0000000000003", "Toolbox"));
    ZPluginMng::InitPluginMng();
    DeletedIds deleted;
    ZPage_LocalPlugin page;
    Deliver();
    auto rows = Rows<ZLocalPluginCell>(page.List());
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0]->Info().VersionInfo.PluginID, QStringLiteral("TOOL000000000001"));
    ZButton* remove = Button(rows[0], "CButtonUI_DelePlugin");
    ASSERT_NE(remove, nullptr);

    AnswerNextQuestion(false);
    // The page is not shown in this test, so the signal is raised directly instead of through a
    // mouse click.
    emit remove->Clicked(remove);
    Deliver();
    // Cancelling must leave the files alone and send no deletion message, since other pages would
    // act on that message.
    EXPECT_TRUE(QFileInfo::exists(PluginDir() + "/Tool/Tool.exe"));
    EXPECT_TRUE(deleted.ids.isEmpty());

    AnswerNextQuestion(true);
    emit remove->Clicked(remove);
    Deliver();
    EXPECT_FALSE(QFileInfo::exists(PluginDir() + "/Tool"));
    EXPECT_TRUE(QFileInfo::exists(PluginDir() + "/Toolbox/Toolbox.exe"));
    EXPECT_EQ(deleted.ids, QStringList{ "TOOL000000000001" });
    // The row goes when the posted deletion message comes back to the page, which is why the queue
    // is emptied first.
    ASSERT_EQ(page.List()->GetItemCount(), 1);
}

TEST_F(PluginPages, StoreDownloadsUnpacksAndTheInstalledPageFollows)
{
    // A package is an archive within an archive: the outer one holds the program and desc.rs, and
    // desc.rs is itself a zip with the description and the icon.
    const PluginFixture::Members files{ { "Tool.exe", "program" }, { "desc.rs", Zip(Package("TOOL000000000001", "Tool")) } };
    m_server.SetFile("/pk/Tool.zip", Zip(files));
    m_server.SetFile("/pk/picture.png", ResTest::Png(128, 128, 0xFF3C9A5F));
    ZPluginMng::InitPluginMng();
    // Needed for the installed page to follow: this handler reads the registry again and posts the
    // reload when the store reports a finished installation.
    DevicePageStandIn devicePage;
    ZPage_LocalPlugin installed;
    Deliver();
    EXPECT_EQ(installed.List()->GetItemCount(), 0);

    auto store = StorePage({ Entry("TOOL000000000001", "/pk/Tool.zip") });
    auto rows = Rows<ZPluginCell>(store->List());
    ASSERT_EQ(rows.size(), 1u);
    ZButton* enable = Button(rows[0], "CButtonUI_DownPlugin");
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->m_strText, QStringLiteral("启用"));
    EXPECT_TRUE(enable->isEnabled());

    QTest::mouseClick(enable, Qt::LeftButton);
    // The text and the disabled state change within the click itself, before any answer from the
    // server, which is what blocks the second click.
    EXPECT_EQ(enable->m_strText, QStringLiteral("下载中..."));
    EXPECT_FALSE(enable->isEnabled());
    QTest::mouseClick(enable, Qt::LeftButton); // a second click while it runs does nothing
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return devicePage.finished == 1; }));
    Deliver();
    EXPECT_EQ(enable->m_strText, QStringLiteral("已启用"));
    EXPECT_FALSE(enable->isEnabled());
    // Also proves that the second click had no effect, since another start would have added
    // requests.
    EXPECT_EQ(m_server.CountRequests("/pk/Tool.zip"), 2); // one HEAD, one GET
    EXPECT_EQ(ResTest::ReadFile(PluginDir() + "/Tool/Tool.exe"), QByteArray("program"));
    // The downloaded archive is a temporary file and is gone once it has been unpacked.
    EXPECT_FALSE(QFileInfo::exists(rows[0]->DownloadFile()));
    EXPECT_TRUE(rows[0]->DownloadFile().startsWith(PluginRow::PrivateTempDir() + "/"));
    DownFileInfo info;
    // The row has taken its finished download out of the loader. The loader queues nothing for an
    // address it still holds, so a leftover item would block a later installation from the same
    // address.
    EXPECT_FALSE(ZPluginCell::DownLoader().GetDownInfo(rows[0]->Info().PluginURL, info));

    auto listed = Rows<ZLocalPluginCell>(installed.List());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->Info().VersionInfo.PluginID, QStringLiteral("TOOL000000000001"));

    // Uninstalled elsewhere: the store row offers it again.
    ZCmd::PostCmd("CMD_LOCAL_PLUGIN_DELETED", sCmdParam(0, 0, Json::Value("tool000000000001")));
    Deliver();
    EXPECT_EQ(enable->m_strText, QStringLiteral("启用"));
    EXPECT_TRUE(enable->isEnabled());
    // Lets the row's picture request reach the server before the test takes everything down.
    TestHelper::WaitUntil([&] { return m_server.CountRequests("/pk/picture.png") > 0; });
}

// The server sends the package and the picture elsewhere: the row still
// installs the package and shows the picture.
TEST_F(PluginPages, RedirectedPackageAndPictureArriveAtTheirRow)
{
    const PluginFixture::Members files{ { "Tool.exe", "program" }, { "desc.rs", Zip(Package("TOOL000000000001", "Tool")) } };
    m_server.SetFile("/cdn/Tool.zip", Zip(files));
    // The row knows its download by the address it asked for. The messages therefore have to keep
    // the /pk/ address although the bytes come from /cdn/, or the row would not recognise its own
    // end.
    m_server.SetAnswer("/pk/Tool.zip", LocalHttpServer::Redirect("/cdn/Tool.zip"));
    m_server.SetFile("/cdn/picture.png", ResTest::Png(128, 128, 0xFF3C9A5F));
    m_server.SetAnswer("/pk/picture.png", LocalHttpServer::Redirect("/cdn/picture.png"));
    ZPluginMng::InitPluginMng();
    DevicePageStandIn devicePage;

    auto store = StorePage({ Entry("TOOL000000000001", "/pk/Tool.zip") });
    auto rows = Rows<ZPluginCell>(store->List());
    ASSERT_EQ(rows.size(), 1u);
    ZButton* enable = Button(rows[0], "CButtonUI_DownPlugin");
    QTest::mouseClick(enable, Qt::LeftButton);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return devicePage.finished == 1; }));
    Deliver();
    EXPECT_EQ(enable->m_strText, QStringLiteral("已启用"));
    EXPECT_EQ(ResTest::ReadFile(PluginDir() + "/Tool/Tool.exe"), QByteArray("program"));

    auto* picture = rows[0]->findChild<ZNetImgUI*>();
    ASSERT_NE(picture, nullptr);
    // The picture arrives on its own schedule, so the control is polled. Its image pointer may
    // still be null, and (64, 64) is the middle of the 128 by 128 picture.
    EXPECT_TRUE(TestHelper::WaitUntil([&] {
        const QImage* shown = picture->m_NormalImg.m_pImg;
        return shown && shown->pixel(64, 64) == 0xFF3C9A5F;
    }));
}

TEST_F(PluginPages, HostilePackagesAreRefusedWithTheRetryText)
{
    const QByteArray program = "program";
    // Each case breaks one rule: an entry that leads out of the folder, an absolute entry name, a
    // symbolic link, data that is no archive, and a file name that leaves ".." once its .zip
    // suffix is taken off, which as a folder would mean the parent.
    struct Case {
        const char* what;
        const char* path;
        std::vector<ResTest::Entry> entries;
    } cases[] = {
        { "climbs out", "/pk/Up.zip", { { "Up.exe", program }, { "../escaped.exe", program } } },
        { "absolute name", "/pk/Abs.zip", { { "Abs.exe", program }, { "/tmp/abs-escaped.exe", program } } },
        { "link entry", "/pk/Link.zip", { { "Link.exe", program }, { "desc.rs", "/etc/passwd", ResTest::Entry::Link } } },
        { "not a zip", "/pk/Junk.zip", {} },
        { "dot name", "/pk/...zip", { { "x.exe", program } } },
    };
    std::vector<sNetPluginInfo> entries;
    for (const Case& c : cases) {
        // A case without entries is served as plain bytes, so the download succeeds and the
        // refusal has to come from the unpacking.
        m_server.SetFile(c.path, c.entries.empty() ? QByteArray("no archive") : ResTest::Zip(c.entries));
        entries.push_back(Entry(QStringLiteral("ID-%1").arg(c.path), c.path));
    }
    DeletedIds seen;
    auto store = StorePage(entries);
    auto rows = Rows<ZPluginCell>(store->List());
    ASSERT_EQ(rows.size(), std::size(cases));
    // All rows are started before any result is awaited. They share one loader, which runs its
    // downloads in turn, so a refused package must not keep the following ones from running.
    for (ZPluginCell* row : rows) {
        ZButton* b = Button(row, "CButtonUI_DownPlugin");
        emit b->Clicked(b);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ZButton* b = Button(rows[i], "CButtonUI_DownPlugin");
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return b->m_strText == QStringLiteral("重新下载"); }));
        // After a refusal the button has to work again, so that the user can retry, and the
        // archive must be gone from the temporary folder.
        EXPECT_TRUE(b->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(rows[i]->DownloadFile()));
    }
    Deliver();
    EXPECT_EQ(seen.finished, 0);
    EXPECT_FALSE(QFileInfo::exists(m_bundle.TabletRes() + "/escaped.exe"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/abs-escaped.exe")));
    // The program is the first entry of its archive and has an ordinary name. Its absence shows
    // that one bad entry rejects the whole package, not just itself.
    EXPECT_FALSE(QFileInfo::exists(PluginDir() + "/Up/Up.exe")); // nothing of a refused archive
    EXPECT_FALSE(QFileInfo::exists(PluginDir() + "/Link/desc.rs"));
}

TEST_F(PluginPages, StoreRowsOfInstalledPluginsStartEnabledAndProgressNeedsASize)
{
    AddPlugin("Tool", Package("TOOL000000000001", "Tool"));
    ZPluginMng::InitPluginMng();
    // The first entry has the installed plugin's identifier in lower case and must still count as
    // installed.
    auto store = StorePage({ Entry("tool000000000001", "/pk/Tool.zip"), Entry("OTHER", "/pk/Other.zip") });
    auto rows = Rows<ZPluginCell>(store->List());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Button(rows[0], "CButtonUI_DownPlugin")->m_strText, QStringLiteral("已启用"));
    EXPECT_FALSE(Button(rows[0], "CButtonUI_DownPlugin")->isEnabled());
    EXPECT_TRUE(Button(rows[1], "CButtonUI_DownPlugin")->isEnabled());

    auto* bar = rows[1]->findChild<ZHProgressBar*>();
    auto* label = rows[1]->findChild<ZLabelUI*>("CLableUI_Progress");
    ASSERT_TRUE(bar && label);
    DownFileInfo info(rows[1]->Info().PluginURL, QStringLiteral("/x"));
    // A total of 0 means that no share can be worked out, so bar and label stay as they were
    // instead of dividing by zero.
    info.nHadDownSize = 300;
    info.nFileSize = 0;
    ZCmd::PostCmd(MSG_ZDownItem_DownProgress, sCmdParam(1, 0, info.ToJson()));
    Deliver();
    EXPECT_EQ(bar->GetValue(), 0u);
    EXPECT_EQ(label->m_strText, QString());
    // Now 300 of 1200 bytes make 25 percent.
    info.nFileSize = 1200;
    ZCmd::PostCmd(MSG_ZDownItem_DownProgress, sCmdParam(1, 0, info.ToJson()));
    // The same sender number with the other row's address and 1200 of 1200 bytes: that row goes to
    // 100 while this one must stay at 25, so rows go by address and not by sender.
    info.strURL = rows[0]->Info().PluginURL; // another row's address
    info.nHadDownSize = 1200;
    ZCmd::PostCmd(MSG_ZDownItem_DownProgress, sCmdParam(1, 0, info.ToJson()));
    Deliver();
    EXPECT_EQ(bar->GetValue(), 25u);
    EXPECT_EQ(label->m_strText, QStringLiteral("25%"));
    EXPECT_EQ(rows[0]->findChild<ZHProgressBar*>()->GetValue(), 100u); // its own address only
}

TEST_F(PluginPages, TabSwitchesBetweenTheTwoPagesWithoutRebuildingThem)
{
    ZPluginPage tab(nullptr);
    tab.resize(760, 520);
    tab.show();
    Deliver();
    QTabWidget* pages = tab.Tab()->m_pTabWidget;
    ASSERT_EQ(pages->count(), 2);
    // Both page pointers are kept for the comparison at the end of the test.
    QWidget* store = pages->widget(0);
    QWidget* installed = pages->widget(1);
    EXPECT_NE(qobject_cast<ZPage_NetPlugin*>(store), nullptr);
    EXPECT_NE(qobject_cast<ZPage_LocalPlugin*>(installed), nullptr);
    EXPECT_EQ(pages->currentIndex(), 0);

    // The options are found by object name, so renaming them in the page breaks this lookup.
    auto* storeOpt = tab.findChild<ZOptionUI*>("ZOptionUI_NetPlugin");
    auto* localOpt = tab.findChild<ZOptionUI*>("ZOptionUI_LocalPlugin");
    ASSERT_TRUE(storeOpt && localOpt);
    EXPECT_TRUE(storeOpt->IsSelected());
    EXPECT_EQ(storeOpt->size(), QSize(200, 52));
    EXPECT_EQ(storeOpt->parentWidget()->height(), 52);

    QTest::mouseClick(localOpt, Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 1);
    // Selecting one option has to release the other, so that the highlighted option and the
    // visible page agree.
    EXPECT_TRUE(localOpt->IsSelected());
    EXPECT_FALSE(storeOpt->IsSelected());
    QTest::mouseClick(storeOpt, Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 0);
    // The same objects at the same positions show that switching just changes the visible page.
    // Rebuilding would discard the rows, along with the state of a download shown in them.
    EXPECT_EQ(pages->widget(0), store);
    EXPECT_EQ(pages->widget(1), installed);
}

} // namespace
