#include "tests/app/ScreensFixture.h"

#include "common/res/ZColorCfg.h"
#include "common/text/KBTable.h"
#include "common/text/ZTextConvert.h"
#include "platform/PlatformTranslucency.h"
#include "skin/ZMsgDlg.h"
#include "skin/sProperty_UI.h"

#include <QDesktopWidget>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

const QString kShots = QStringLiteral(PELLAN_BINARY_DIR "/screenshots");
// What lies behind the windows: a plain desktop.
const QColor kDesktop(0x4b, 0x6a, 0x88);
// Qt's PNG writer turns quality 80 into zlib level 1.
constexpr int kPngQuality = 80;

// Top-level windows on screen, the main window first.
std::vector<QWidget*> ShownWindows(QWidget* main)
{
    std::vector<QWidget*> out{main};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible() || qobject_cast<QMenu*>(w) || qobject_cast<QDesktopWidget*>(w))
            continue;
        out.push_back(w);
    }
    return out;
}

} // namespace

QString Look::Name() const
{
    return QString(skin ? "dark" : "light") + (QString(lang) == QLatin1String("CN") ? "_cn" : "_en");
}

const Look Screens::kLooks[4] = {{1, "English"}, {1, "CN"}, {0, "English"}, {0, "CN"}};

std::string Screens::LookName(const ::testing::TestParamInfo<Look>& info) { return info.param.Name().toStdString(); }

QString Screens::Folder() const { return kShots + "/" + GetParam().Name(); }

void Screens::SetUp() { Start(GetParam().skin, GetParam().lang); }

QStringList Screens::s_looksShot;

void Screens::TearDownTestSuite()
{
    for (const QString& look : s_looksShot)
        WriteContactSheet(look);
    s_looksShot.clear();
}

void Screens::TearDown()
{
    if (!s_looksShot.contains(GetParam().Name()))
        s_looksShot << GetParam().Name();
    Stop();
}

void Screens::ShowDialogWhile(QWidget* control, const QString& picture, QImage* shot, QRect* where)
{
    ASSERT_TRUE(control);
    bool seen = false;
    // The dialog runs its own loop: the picture is taken from inside it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ZMsgDlg* dlg = Visible<ZMsgDlg>(QString());
        if (!dlg || seen)
            return;
        seen = true;
        poll.stop();
        const QImage taken = Picture(picture);
        if (shot)
            *shot = taken;
        if (where)
            *where = dlg->frameGeometry().translated(-ScreenOrigin());
        QTest::mouseClick(dlg->m_pBtnCancel ? dlg->m_pBtnCancel : dlg->m_pBtnOK, Qt::LeftButton);
    });
    poll.start(20);
    Click(control);
    EXPECT_TRUE(seen) << picture.toStdString();
}

void Screens::ShowFileDialogWhile(QWidget* control, const QString& picture)
{
    ASSERT_TRUE(control);
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The folder's entries come in the background.
        auto* list = dlg ? dlg->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
        if (!list || seen || list->model()->rowCount(list->rootIndex()) == 0)
            return;
        seen = true;
        poll.stop();
        Picture(picture);
        // Its labels and buttons in the look's language.
        const bool chinese = QString::fromLatin1(GetParam().lang) == QLatin1String("CN");
        const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        QStringList texts;
        for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* l = dlg->findChild<QLabel*>(QLatin1String(label)))
                texts << l->text();
        if (auto* box = dlg->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
        EXPECT_GE(texts.size(), 5) << picture.toStdString();
        for (const QString& text : texts)
            EXPECT_EQ(text.contains(han), chinese) << picture.toStdString() << ": " << text.toStdString();
        // The first entry's date and (a file's) size too, which Qt writes
        // in the system's locale.
        const auto column = [&](int c) { return list->model()->index(0, c, list->rootIndex()).data().toString(); };
        const QString size = column(1), date = column(3);
        EXPECT_FALSE(date.isEmpty()) << picture.toStdString();
        for (const QString& shown : {size, date})
            EXPECT_TRUE(shown.isEmpty() || shown.contains(han) == chinese)
                << picture.toStdString() << ": " << shown.toStdString();
        dlg->reject();
    });
    poll.start(20);
    Click(control);
    EXPECT_TRUE(seen) << picture.toStdString();
}

void Screens::ShowToolTipOf(QWidget* control, const QString& picture)
{
    ASSERT_TRUE(control);
    ASSERT_FALSE(control->toolTip().isEmpty()) << picture.toStdString();
    const auto shownTip = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    const QPoint local(control->width() / 2, control->height() - 2);
    QImage shot;
    QWidget* tip = nullptr;
    // A tip hides by itself after a while: shown again until a picture holds it.
    for (int attempt = 0; attempt < 5 && !tip; ++attempt) {
        QHelpEvent hover(QEvent::ToolTip, local, control->mapToGlobal(local));
        QApplication::sendEvent(control, &hover);
        if (!shownTip())
            continue;
        shot = Picture(picture);
        tip = shownTip();
    }
    ASSERT_TRUE(tip) << picture.toStdString() << ": no tool tip showed";
    const QColor shown = TextProbe::Dominant(shot, tip->frameGeometry().translated(-ScreenOrigin()));
    const QColor back = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ToolTip_BK")));
    const QColor text = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ToolTip_Text")));
    EXPECT_TRUE(back.alpha() == 255 && TextProbe::Contrast(shown, back) < 1.1)
        << picture.toStdString() << ": the tip shows " << shown.name().toStdString() << ", the skin's tips "
        << QString::number(back.rgba(), 16).toStdString();
    EXPECT_EQ(tip->palette().color(QPalette::ToolTipText), text) << picture.toStdString();
    tip->hide();
}

// ---- pictures ----

double Screens::ShareOf(const QImage& picture, const QColor& colour)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb want = colour.rgb();
    qint64 same = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            same += rgb.pixel(x, y) == want;
    const qint64 all = qint64(rgb.width()) * rgb.height();
    return all ? double(same) / double(all) : 0.0;
}

QImage Screens::Picture(const QString& name)
{
    Settle();
    const std::vector<QWidget*> windows = ShownWindows(m_window.get());
    QRect screen;
    for (QWidget* w : windows)
        screen |= w->frameGeometry();
    m_origin = screen.topLeft();
    QImage canvas(screen.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kDesktop);
    // Without a compositor a translucent window shows black where it is clear.
    const bool blends = Platform::Translucency::Supported();
    std::vector<DrawnText> texts;
    struct Drawn {
        QPoint at;
        QImage own;
        QRegion opaque;   // where it hides what lies under it
        std::vector<DrawnText> runs;
    };
    std::vector<Drawn> drawn;
    for (QWidget* w : windows) {
        const QRect at = w->frameGeometry().translated(-screen.topLeft());
        // A window shows black where it paints nothing: clear parts of a
        // translucent window when nothing blends, and unpainted parts of any.
        QImage under = canvas.copy(at);
        if (w != m_window.get() && (!blends || !w->testAttribute(Qt::WA_TranslucentBackground)))
            under.fill(Qt::black);
        Drawn d;
        d.at = at.topLeft();
        const QImage shown = TextProbe::Render(*w, under, d.runs);
        QPainter p(&canvas);
        if (!w->mask().isEmpty())
            p.setClipRegion(w->mask().translated(at.topLeft()));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at.topLeft(), shown);
        p.end();
        // What the window shows of itself: its picture within its mask.
        d.own = canvas.copy(at);
        if (!blends || !w->testAttribute(Qt::WA_TranslucentBackground))
            d.opaque = w->mask().isEmpty() ? QRegion(at) : w->mask().translated(at.topLeft());
        for (DrawnText& t : d.runs)
            t.widgetName = QString::fromLatin1(w->metaObject()->className()) + " / " + t.widgetName;
        drawn.push_back(std::move(d));
    }
    // Each run as it shows on the finished screen, windows over it included.
    for (size_t i = 0; i < drawn.size(); ++i) {
        QRegion above;
        for (size_t j = i + 1; j < drawn.size(); ++j)
            above += drawn[j].opaque;
        TextProbe::Measure(drawn[i].runs, canvas, drawn[i].at, drawn[i].own, above);
        texts.insert(texts.end(), drawn[i].runs.begin(), drawn[i].runs.end());
    }
    QDir().mkpath(Folder());
    // Light compression: many pictures, each written once and looked at.
    EXPECT_TRUE(canvas.save(Folder() + "/" + name + ".png", "PNG", kPngQuality)) << name.toStdString();
    CheckTexts(name, texts);
    m_lastTexts = texts;
    return canvas;
}

const DrawnText* Screens::Drawn(const QString& text) const
{
    const QString shown = ZTextConvert::Text(text);
    const auto found = std::find_if(m_lastTexts.begin(), m_lastTexts.end(), [&](const DrawnText& t) {
        return !t.icon && t.text == shown && t.measured && !t.Covered() && !t.Clipped() && !t.PartlyScrolledAway();
    });
    return found == m_lastTexts.end() ? nullptr : &*found;
}

bool Screens::Shows(const QString& text) const { return Drawn(text) != nullptr; }

void Screens::CheckTexts(const QString& picture, const std::vector<DrawnText>& texts)
{
    const std::string where = GetParam().Name().toStdString() + "/" + picture.toStdString() + ": ";
    int checked = 0;
    for (const DrawnText& t : texts) {
        EXPECT_NE(t.text, QStringLiteral("<static text>")) << where << "a text the probe cannot read, in "
                                                            << t.widgetName.toStdString();
        if (t.colour.alpha() == 0 || t.after.isEmpty() || !t.measured || t.Covered() || t.PartlyScrolledAway())
            continue;
        // Controls that take no input may fade; a mark the user acts on may
        // not, nor one that shows a setting the user cannot change. Qt's own
        // controls (its file dialog's) fade their texts too.
        const bool ours = dynamic_cast<const sProperty_UI*>(t.widget.data()) != nullptr;
        if ((t.icon || !ours) && t.widget && !t.widget->isEnabled() && !t.fixed)
            continue;
        ++checked;
        const std::string what = where + "\"" + t.text.toStdString() + "\" in " + t.widgetName.toStdString();
        const std::string colours = t.shown.name().toStdString() + " on " + t.behind.name().toStdString();
        // A button may show by its fill where its frame is faint.
        const bool filled = t.buttonFrame && t.WithinContrast() >= kMinContrast;
        EXPECT_TRUE(t.Contrast() >= kMinContrast || filled)
            << what << " does not stand out: " << colours << ", contrast " << t.Contrast()
            << (t.buttonFrame ? ", nor does the fill inside it: " + t.within.name().toStdString() : std::string());
        if (t.knobbed) {
            EXPECT_GE(t.WithinContrast(), kMinContrast)
                << what << ": its knob does not stand out on it: " << t.within.name().toStdString() << " on "
                << t.shown.name().toStdString();
        }
        if (t.icon)
            continue;
        EXPECT_FALSE(t.Clipped()) << what << " is cut off: glyphs " << t.ink.toRect().x() << "," << t.ink.toRect().y()
                                  << " " << t.ink.toRect().width() << "x" << t.ink.toRect().height() << ", clip "
                                  << t.clip.x() << "," << t.clip.y() << " " << t.clip.width() << "x" << t.clip.height();
        // Eliding is for texts of any length (names the user or a device
        // gives, paths in Qt's own controls); the program's own texts must fit.
        const bool mayElide = !ours || (t.MeantToElide() && !IsProgramText(t.WholeText()));
        EXPECT_FALSE(t.Elided() && !mayElide) << what << " is elided";
    }
    EXPECT_GT(checked, 0) << where << "no text";
    // Every control's own text is drawn whole, whatever the picture names:
    // no line left out, no character outside what it shows.
    for (const LabelText& l : TextProbe::Labels(texts)) {
        if (l.covered || !l.Cut())
            continue;
        const auto* skin = dynamic_cast<const sProperty_UI*>(l.widget.data());
        if (skin && skin->m_bElideText && !IsProgramText(l.whole))
            continue;
        ADD_FAILURE() << where << "\"" << l.whole.toStdString() << "\" in " << l.widgetName.toStdString()
                      << " is cut: it shows \"" << l.shown.toStdString() << "\"";
    }
}

bool Screens::IsProgramText(const QString& text)
{
    // The dictionary's source texts and their translations (the same
    // archive for every test).
    static QSet<QString> texts;
    if (texts.isEmpty()) {
        const Json::Value& dict = ZTextConvert::m_vParam;
        if (dict.isObject())
            for (const std::string& source : dict.getMemberNames()) {
                texts.insert(QString::fromStdString(source));
                const Json::Value& entry = dict[source];
                if (entry.isObject())
                    for (const std::string& lang : entry.getMemberNames())
                        if (entry[lang].isString())
                            texts.insert(QString::fromStdString(entry[lang].asString()));
            }
    }
    const QString trimmed = text.trimmed();
    if (texts.contains(trimmed))
        return true;
    // A key combination the program names: its modifiers, then names of its
    // key table ("Shift+Command+Z").
    static const QStringList modifiers = {"Control", "Shift", "Option", "Command"};
    const QStringList keys = trimmed.split(QLatin1Char('+'));
    return !trimmed.isEmpty() && std::all_of(keys.begin(), keys.end(), [](const QString& key) {
        return modifiers.contains(key)
            || (!key.isEmpty() && MAC::KBTable::GetKeyByCode(MAC::KBTable::GetKeyByName(key).m_Key).m_strName == key);
    });
}

void Screens::WriteContactSheet(const QString& look)
{
    QDir dir(kShots + "/" + look);
    const QStringList files = dir.entryList({"*.png"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;
    const int cellW = 400, cellH = 300, caption = 22, columns = 4;
    const int rows = (files.size() + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * (cellH + caption), QImage::Format_RGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < files.size(); ++i) {
        const QRect cell((i % columns) * cellW, (i / columns) * (cellH + caption), cellW, cellH + caption);
        const QImage shot(dir.filePath(files[i]));
        const QSize fit = shot.size().scaled(cellW - 8, cellH - 8, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(cell.left() + (cellW - fit.width()) / 2, cell.top() + 4), fit), shot);
        p.setPen(Qt::white);
        p.drawText(QRect(cell.left(), cell.top() + cellH, cellW, caption), Qt::AlignCenter,
                   QFileInfo(files[i]).completeBaseName());
    }
    p.end();
    // Runs of one look may end at the same time: each replaces the sheet whole.
    const QString target = kShots + "/contact_" + look + ".png";
    const QString temp = target + "." + QString::number(QCoreApplication::applicationPid()) + ".tmp.png";
    if (sheet.save(temp, "PNG", kPngQuality))
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData());
}
