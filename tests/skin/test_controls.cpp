/*
 * Checks labels, buttons, options, edits, the picture view, the title bar, the tab control and the
 * message dialog. Most tests build a control, drive it with simulated or hand-made events and
 * compare its state with the signals recorded by a spy. Option groups are reached through static
 * functions and stay alive between tests, so the tests use group names of their own. The dialog
 * test needs its action queued before DoModal, because that call blocks until something ends the
 * dialog.
 */
#include "common/bus/ZCmd.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZImgView.h"
#include "skin/ZMenuBar.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

TEST(Label, CreateSizesAndText)
{
    // The last two arguments are width and height. Values of 0 or below set no limit, which is why
    // the minimum width stays 0 and the maximum height stays at Qt's default.
    std::unique_ptr<ZLabelUI> label(ZLabelUI::Create("name", "text", 0xFF102030, 5, 0, -1));
    EXPECT_EQ(label->objectName(), "name");
    EXPECT_EQ(label->m_strText, "text");
    // Without a tool tip argument the text is used as the tool tip. Passing an empty one, as for
    // the option below, switches it off.
    EXPECT_EQ(label->toolTip(), "text");
    EXPECT_EQ(label->m_clrText, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(label->m_nFontID, 5);
    EXPECT_EQ(label->minimumWidth(), 0);
    EXPECT_EQ(label->maximumHeight(), QWIDGETSIZE_MAX);
    std::unique_ptr<ZButton> button(ZButton::Create("b", "go", 0, 1, 40, 20));
    EXPECT_EQ(button->size(), QSize(40, 20));
    // A positive size sets the current size and the maximum alike, so a layout cannot enlarge the
    // button.
    EXPECT_EQ(button->maximumSize(), QSize(40, 20));
    std::unique_ptr<ZOptionUI> option(ZOptionUI::Create("o", "opt", Qt::red, 1, 0, 0, QString()));
    EXPECT_TRUE(option->toolTip().isEmpty());
    EXPECT_EQ(option->GetClass(), "ZOptionUI");
}

TEST(Button, ClickOnPressOrRelease)
{
    ZButton button;
    button.resize(40, 20);
    button.show();
    QSignalSpy clicked(&button, &ZButton::Clicked);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // By default the click is reported on the press, and the release that follows adds none.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(button.m_bPressed);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);

    button.m_bClickOnRelease = true;
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));  // outside still clicks
    EXPECT_EQ(clicked.count(), 2);
    // The signal carries the sender, so one slot can serve several buttons.
    EXPECT_EQ(clicked[1][0].value<ZButton*>(), &button);

    std::unique_ptr<ZButton> image(ZButton::CreateImageBtn("img", new QImage(2, 2, QImage::Format_ARGB32), 10, 0));
    EXPECT_NE(image->m_NormalImg.m_pImg, nullptr);
    EXPECT_EQ(image->maximumWidth(), 10);
}

// Qt sends this event in place of the second press of a double click. Clicked has to be emitted
// here too, or a quick second click would be lost.
TEST(Button, DoubleClickCountsAsOneMorePress)
{
    ZButton button;
    button.resize(40, 20);
    QSignalSpy clicked(&button, &ZButton::Clicked);
    QSignalSpy twice(&button, &ZButton::DoubleClicked);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&button, &dbl);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(twice.count(), 1);
}

TEST(Option, RadioGroupAndSignalOrder)
{
    const QString group = "test-radio";
    ZOptionUI a, b, c;
    // Joining a group turns an option into a radio button; one without a group toggles like a
    // check box.
    for (ZOptionUI* o : {&a, &b, &c}) {
        o->SetGroup(group);
        o->resize(20, 20);
        o->show();
    }
    EXPECT_EQ(ZOptionUIGroupMng::OptionUIList(group).size(), 3u);
    std::vector<QString> order;
    QObject::connect(&a, &ZButton::Clicked, [&] { order.push_back("Clicked"); });
    QObject::connect(&a, &ZOptionUI::SelectChanged, [&] { order.push_back("SelectChanged"); });
    QSignalSpy bChanged(&b, &ZOptionUI::SelectChanged);

    // Selected without notification, so the spy on b starts empty and shows whether clearing b
    // emits.
    b.Selected(true, false);
    // The click reports Clicked first and changes the selection after it, so a slot on Clicked
    // runs before SelectChanged is emitted.
    QTest::mouseClick(&a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(order, (std::vector<QString>{"Clicked", "SelectChanged"}));
    EXPECT_TRUE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(bChanged.count(), 0);  // cleared without a signal

    order.clear();
    QTest::mouseClick(&a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // a radio never unselects itself
    EXPECT_EQ(order, (std::vector<QString>{"Clicked"}));
    EXPECT_TRUE(a.IsSelected());

    QSignalSpy aChanged(&a, &ZOptionUI::SelectChanged);
    a.Selected(true, true);  // already selected: nothing
    EXPECT_EQ(aChanged.count(), 0);

    // A null parent and an unknown name do nothing. A known name is found at any depth, here in a
    // child of a child.
    ZOptionUI::SafeSelected(nullptr, "x", true, true);
    QWidget parent;
    auto* named = new ZOptionUI(new QWidget(&parent));
    named->setObjectName("deep");
    ZOptionUI::SafeSelected(&parent, "none", true, true);
    EXPECT_FALSE(named->IsSelected());
    ZOptionUI::SafeSelected(&parent, "deep", true, false);
    EXPECT_TRUE(named->IsSelected());
}

TEST(Option, CheckBoxToggles)
{
    ZOptionUI box;
    box.resize(20, 20);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(box.IsSelected());
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(box.IsSelected());
    EXPECT_TRUE(ZOptionUIGroupMng::OptionUIList("never-used").empty());
    // Asked after OptionUIList on purpose: listing an unknown group must not create it.
    EXPECT_EQ(ZOptionUIGroupMng::GetGroup("never-used"), nullptr);
}

TEST(Option, DestroyedMemberLeavesItsGroup)
{
    const QString group = "test-leave";
    ZOptionUI kept;
    kept.SetGroup(group);
    {
        // The inner scope destroys this option while the group still exists. Its destructor has to
        // take it out of the list, or the group would keep a dangling pointer.
        ZOptionUI gone;
        gone.SetGroup(group);
        EXPECT_EQ(ZOptionUIGroupMng::OptionUIList(group).size(), 2u);
    }
    EXPECT_EQ(ZOptionUIGroupMng::OptionUIList(group), (std::vector<ZOptionUI*>{&kept}));
    // Selecting a radio goes through the other members of its group to clear them, so a stale
    // entry would be used here.
    kept.Selected(true, true);  // touches no freed option (checked by the address sanitizer)
    // An option belongs to one group at a time, so joining another one leaves the first.
    kept.SetGroup("test-other");
    EXPECT_TRUE(ZOptionUIGroupMng::OptionUIList(group).empty());
    EXPECT_NE(ZOptionUIGroupMng::GetGroup(group), nullptr);  // empty groups stay
    kept.SetGroup(QString());
    EXPECT_TRUE(ZOptionUIGroupMng::OptionUIList("test-other").empty());
}

TEST(Edit, MarginsDefaultTextAndNotify)
{
    std::unique_ptr<ZEditUI> edit(ZEditUI::Create("e", 0x000000, 4, 200, 32));
    edit->show();
    // The inner edit keeps 15 columns free on each side and 6 rows above and below: 200 - 30 = 170
    // and 32 - 12 = 20.
    EXPECT_EQ(edit->GetEdit()->geometry(), QRect(15, 6, 170, 20));
    EXPECT_EQ(edit->GetEdit()->objectName(), "e");
    edit->SetDefaultText("type here", Qt::gray);
    // The default text is written into the inner edit while painting, so without this call the
    // edit would still be empty.
    edit->grab();  // paint shows the default text
    EXPECT_EQ(edit->GetEdit()->text(), "type here");
    EXPECT_EQ(edit->GetEdit()->palette().color(QPalette::Text), QColor(Qt::gray));
    // GetText does not report the default text, so callers cannot take the hint for input.
    EXPECT_TRUE(edit->GetText().isEmpty());

    QSignalSpy spy(edit.get(), &ZEditUI::TextChanged);
    edit->SetText("  quiet ", false);
    EXPECT_EQ(spy.count(), 0);
    // Blanks around the text are dropped on the way through SetText and GetText, and text made
    // only of blanks reads as empty.
    EXPECT_EQ(edit->GetText(), "quiet");
    edit->SetText("   ", true);
    EXPECT_TRUE(edit->GetText().isEmpty());
    EXPECT_EQ(spy.count(), 1);
}

TEST(Edit, FocusClearsDefaultText)
{
    ZEditUI edit(nullptr, QMargins(2, 2, 2, 2));
    edit.resize(100, 30);
    edit.SetDefaultText("hint", QColor());
    edit.show();
    edit.grab();
    ASSERT_EQ(edit.GetEdit()->text(), "hint");
    // The event is sent by hand so that the test does not depend on the window system giving this
    // window the focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(edit.GetEdit(), &in);
    // The hint is removed as soon as the user enters the field, so typing does not add to it.
    EXPECT_TRUE(edit.GetEdit()->text().isEmpty());
    EXPECT_TRUE(edit.GetText().isEmpty());
}

TEST(Edit, LimitAndNumberOnly)
{
    ZEditUI edit;
    edit.resize(100, 30);
    edit.show();
    edit.SetMaxChar(4);
    QSignalSpy spy(&edit, &ZEditUI::TextChanged);
    QTest::keyClicks(edit.GetEdit(), "abcd");
    EXPECT_EQ(spy.count(), 4);
    spy.clear();
    // The fifth character does not stay, yet one signal is emitted, and it carries the text
    // already cut to the limit.
    QTest::keyClicks(edit.GetEdit(), "e");
    EXPECT_EQ(edit.GetEdit()->text(), "abcd");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toString(), "abcd");

    edit.SetText(QString(), false);
    edit.SetNumberOnly(true);
    QTest::keyClicks(edit.GetEdit(), "1x2y345");
    // The letters are dropped and the limit of 4 still holds, so of the digits 1, 2, 3, 4, 5 the
    // last one is lost.
    EXPECT_EQ(edit.GetEdit()->text(), "1234");
    edit.SetNumberOnly(false);
    // A limit of 0 means no limit.
    edit.SetMaxChar(0);
    QTest::keyClicks(edit.GetEdit(), "z");
    EXPECT_EQ(edit.GetEdit()->text(), "1234z");
}

TEST(RichEdit, TextInsetAndSignal)
{
    std::unique_ptr<ZRichEditUI> edit(ZRichEditUI::Create("r", Qt::black, 3, 200, 100));
    // The negative left inset comes out as 4, so the inner edit starts at x = 4 and not outside
    // the control.
    edit->SetInset(ZQX::RECT(-4, 4, 4, 4));
    // The height was fixed at 100 on creation, so 101 is refused and the inner height is 100 - 4 -
    // 4 = 92.
    edit->resize(200, 101);
    edit->show();
    EXPECT_EQ(edit->GetEdit()->geometry(), QRect(4, 4, 192, 92));  // the fixed height holds
    QSignalSpy spy(edit.get(), &ZRichEditUI::TextChanged);
    edit->SetText("line one\nline two");
    // One SetText may lead to more than one signal from the text document, so only a minimum is
    // asked for and the last one is compared.
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last()[1].toString(), "line one\nline two");
    EXPECT_EQ(edit->GetText(), "line one\nline two");
    EXPECT_EQ(ZRichEditUI::StyleSheet(QColor(1, 2, 3), QColor(4, 5, 6, 7)),
              "QTextEdit {color: rgba(1,2,3,255); border-width : 0; border-style:outset; background-color: rgba(4,5,6,7)}");
}

TEST(ImageView, ModeRects)
{
    // Mode 0 fits the picture and keeps its shape: 200 x 100 is halved to 100 x 50 and centred
    // with 25 free rows above.
    EXPECT_EQ(ZImgView::ImgRect(0, 100, 100, 200, 100), QRect(0, 25, 100, 50));
    EXPECT_EQ(ZImgView::ImgRect(0, 100, 100, 50, 100), QRect(25, 0, 50, 100));
    // Mode 1 fills the view and ignores the shape of the picture.
    EXPECT_EQ(ZImgView::ImgRect(1, 100, 80, 7, 9), QRect(0, 0, 100, 80));
    // Mode 2 keeps the original size. A picture wider than the view starts at (100 - 200) / 2 =
    // -50.
    EXPECT_EQ(ZImgView::ImgRect(2, 100, 100, 200, 50), QRect(-50, 25, 200, 50));  // centred and cut
    EXPECT_EQ(ZImgView::ImgRect(2, 100, 100, 10, 10), QRect(45, 45, 10, 10));
    // A picture without a size gives a null rectangle, so no scale is computed from 0.
    EXPECT_TRUE(ZImgView::ImgRect(0, 100, 100, 0, 0).isNull());
}

TEST(ImageView, PaintsPictureBackgroundAndBorder)
{
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ZImgView view(nullptr, picture);
    view.resize(100, 100);
    view.SetBackColor(Qt::blue);
    view.m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    view.m_clrBorder = Qt::green;
    QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    // The picture is fitted to rows 25 to 74, so row 10 shows the background.
    EXPECT_EQ(image.pixelColor(50, 10), QColor(Qt::blue));
    EXPECT_GT(image.pixelColor(1, 50).green(), 100);  // antialiased border line

    view.SetImg(view.GetImg());  // the picture it owns stays
    // The argument refers to the picture being replaced, so it has to be copied before the old one
    // is released.
    view.SetImg(*view.GetImg());
    ASSERT_NE(view.GetImg(), nullptr);
    EXPECT_EQ(view.GetImg()->size(), QSize(200, 100));
    // A null pointer removes the picture, and the background then fills its place.
    view.SetImg(static_cast<QImage*>(nullptr));
    EXPECT_EQ(view.grab().toImage().pixelColor(50, 50), QColor(Qt::blue));
}

TEST(ImageView, AnimationFrames)
{
    ZImgView view;
    view.resize(10, 10);
    view.SetAnimationImgs(new QList<QImage*>());
    view.StartAnimating();
    EXPECT_EQ(view.GetAnimationImg(), nullptr);  // empty list: the picture shows
    auto* frames = new QList<QImage*>();
    for (int i = 0; i < 4; ++i)
        frames->append(new QImage(1, 1, QImage::Format_ARGB32));
    view.SetAnimationImgs(frames);
    view.SetAnimationDuration(2, 0);
    view.StartAnimating();
    // The duration covers one pass through the list: 2 seconds over 4 frames is 500 milliseconds
    // each.
    EXPECT_EQ(view.AnimationInterval(), 500);
    EXPECT_EQ(view.GetAnimationImg(), frames->at(0));
    // The tick is called directly, so the test moves on one frame without waiting for the timer.
    view.OnTimer();
    EXPECT_EQ(view.GetAnimationImg(), frames->at(1));
    view.StopAnimation();
}

// Q_OBJECT gives the class its own meta-object, so Qt reports its name as MainWindow and not
// QMainWindow. Because the macro stands in a source file, the generated moc file has to be
// included at the end.
class MainWindow : public QMainWindow {
    Q_OBJECT
};

TEST(TitleBar, DragMovesMainWindowOnlyWhenAllowed)
{
    MainWindow window;
    window.setGeometry(100, 100, 300, 200);
    ZMenuBar bar(&window);
    bar.setGeometry(0, 0, 300, 30);
    // Press, move and release keep the same local position, as happens when the window follows the
    // mouse. Only the screen position differs, and the distance is measured from there.
    auto drag = [&](QPoint screen) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(110, 110), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(screen), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(screen), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &release);
    };
    QSignalSpy enter(&bar, &ZMenuBar::enter);
    drag(QPoint(200, 150));
    EXPECT_EQ(window.pos(), QPoint(100, 100));
    bar.m_bDrag = true;
    drag(QPoint(200, 150));
    // The mouse went from 110, 110 to 200, 150, so the window moves by 90 and 40 from 100, 100.
    EXPECT_EQ(window.pos(), QPoint(190, 140));
    QEvent in(QEvent::Enter);
    QApplication::sendEvent(&bar, &in);
    // In this state an Enter event changes nothing: no signal, and m_nStatus stays 0.
    EXPECT_EQ(enter.count(), 0);
    EXPECT_EQ(bar.m_nStatus, 0);
    EXPECT_EQ(bar.grab().toImage().pixelColor(5, 5).alpha(), 0);  // default colour shows nothing
}

TEST(TabCtrl, ShowPageBounds)
{
    ZTabCtrl tabs;
    tabs.m_pTabWidget->addTab(new QWidget, "a");
    tabs.m_pTabWidget->addTab(new QWidget, "b");
    tabs.ShowPage(1);
    // Indexes below 0 or equal to the page count are ignored, and the current page stays.
    tabs.ShowPage(-1);
    tabs.ShowPage(2);
    EXPECT_EQ(tabs.m_pTabWidget->currentIndex(), 1);
    tabs.SelectItem(0);
    EXPECT_EQ(tabs.m_pTabWidget->currentIndex(), 0);
    EXPECT_EQ(tabs.GetClass(), "ZTabCtrl");
}

TEST(MsgDlg, SizeGrowsWithText)
{
    EXPECT_EQ(ZMsgDlg::TitleHeight(100, 20, 207), 20);
    // The line count is the text width divided by the line width, plus one, so text of exactly 207
    // already takes two lines.
    EXPECT_EQ(ZMsgDlg::TitleHeight(207, 20, 207), 40);
    // 414 / 207 + 1 = 3 lines of 17 make 51, times 1.5 is 76.5, cut to 76.
    EXPECT_EQ(ZMsgDlg::BodyHeight(2 * 207, 17, 207), 76);  // three lines times 1.5
    // A line width of 0 is not divided by. It counts as one line: 17 * 1.5 = 25.5, cut to 25.
    EXPECT_EQ(ZMsgDlg::BodyHeight(10, 17, 0), 25);

    ZMsgDlg dlg(nullptr, 3);
    dlg.m_pTitle->SetText("Title");
    dlg.m_pText->SetText("Body");
    dlg.UpdateSize();
    // The expected height is measured with the same fonts, 5 for the title and 2 for the text, so
    // the check holds whichever fonts are installed. Short texts cannot push it below 146.
    const QSize t = ZGDI::GetTextSize("Title", *ZFontMng::Font(5));
    const QSize b = ZGDI::GetTextSize("Body", *ZFontMng::Font(2));
    EXPECT_EQ(dlg.width(), 265);
    EXPECT_EQ(dlg.height(), std::max(146, 123 + t.height() + static_cast<int>(1.5 * b.height())));

    QString longText;
    // The text grows until it is at least three lines of 207 wide in the font in use, whatever the
    // width of one word.
    while (ZGDI::GetTextSize(longText, *ZFontMng::Font(2)).width() < 3 * 207)
        longText += "word ";
    dlg.m_pText->SetText(longText);
    dlg.UpdateSize();
    EXPECT_GT(dlg.height(), 146);
    dlg.show();
}

TEST(MsgDlg, DoModalEndings)
{
    struct Case { int mask; const char* how; int result; };
    const Case cases[] = {
        {3, "ok", 1}, {3, "cancel", 0}, {1, "cancel", 0}, {3, "DevDisConnected", 0}, {3, "MsgType_Exit", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ZMsgDlg dlg(nullptr, c.mask);
        // With mask 1 there is no OK button and its pointer is null, so it must not be used for
        // that case.
        EXPECT_EQ(dlg.m_pBtnOK == nullptr, c.mask == 1);
        // The timer fires inside the event loop of DoModal, when the dialog is already waiting.
        // Using dlg as context cancels the call if the dialog is gone first.
        QTimer::singleShot(0, &dlg, [&] {
            const QString how = c.how;
            if (how == "ok")
                QTest::mouseClick(dlg.m_pBtnOK, Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(dlg.m_pBtnCancel, Qt::LeftButton);
            else
                ZCmd::SendCmd(how);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
}

#include "test_controls.moc"
