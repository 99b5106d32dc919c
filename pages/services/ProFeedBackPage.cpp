/*
 * Collects a problem report in a modal dialog and hands it to the system's mail program as a URL.
 * An event filter on the two text fields swaps their hints in and out, limits the length and posts
 * the count as a command, which OnCmd passes on to recolour the field and update its counter. The
 * type list sets m_strType, and the add box puts chosen pictures into a strip. Submitting joins
 * the texts with device and system details. One instance is reused, so the entries survive closing
 * and reopening.
 */
#include "pages/services/ProFeedBackPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"
#include "model/DevInterface.h"
#include "model/ZFileDialogs.h"
#include "model/ZPageParts.h"
#include "pages/services/ZFeedbackMail.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZGDI.h"
#include "skin/ZImgView.h"
#include "skin/ZListUI.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSysInfo>
#include <QVBoxLayout>

using namespace ZPageParts;

namespace {

// These names serve as object names and as keys: OnUpdataEdit picks the field by comparing against
// them, and the image counter is found by its name.
const char* const kPhone = "ZProFeedBackPage_ZEditUI_Phone";
const char* const kContent = "ZProFeedBackPage_ZEditUI_Content";
const char* const kImageCount = "ZProFeedBackPage_ZLabel_ImageCount";
// The hints are put into the fields as ordinary text. The code tells a hint from input only by
// comparing the text with it, so every place must go through Hint to get the same string.
const char* const kPhoneHint = "选填，以便我们及时反馈结果告知。";
const char* const kContentHint = "您的意见是我们不断改进的动力，请留下您在使用过程中遇到的问题或提出宝贵建议。";

// A field's hint as it shows: in the program's language.
QString Hint(const char* source) { return ZTextConvert::Text(QString::fromUtf8(source)); }

struct TypeItem {
    const char* name;
    const char* text;
};
// The first entry is the initial choice: the constructor stores its text and the combo box selects
// index 0. The names must stay unique, as OnBtnClicked finds the type by them.
const TypeItem kTypes[] = {
    {"ZProFeedBackPage_ZButtonUI_ProductPro", "产品异常"},
    {"ZProFeedBackPage_ZButtonUI_FuncAdvice", "功能建议"},
    {"ZProFeedBackPage_ZButtonUI_Others", "其他"},
};

// The default picker. It returns the first selected file, or an empty string on cancel, which the
// caller takes as no choice.
QString PickWithDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    ZFileDialogs::Prepare(dialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst()
                                                                                   : QString();
}

QColor Skin(const char* name) { return ZGDI::RGBColor(ZColorCfg::GetColor(QString::fromLatin1(name))); }

} // namespace

ProFeedBackPage* ProFeedBackPage::m_pInstance = nullptr;
// Is never null: SetFilePicker puts the dialog back when given null, so OnShowDeliog can call it
// unchecked.
ProFeedBackPage::FilePicker ProFeedBackPage::m_pPicker = &PickWithDialog;

ProFeedBackPage* ProFeedBackPage::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ProFeedBackPage(nullptr);
    return m_pInstance;
}

void ProFeedBackPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void ProFeedBackPage::SetFilePicker(FilePicker picker) { m_pPicker = picker ? picker : &PickWithDialog; }

// Places the dialog 10 pixels inside the parent's right edge and centres it vertically. For a 1000
// x 670 parent and the 760 x 730 dialog this gives (230, -30); y is negative because the dialog is
// taller.
QPoint ProFeedBackPage::PlaceOverParent(QSize parent, QSize dlg)
{
    return QPoint(parent.width() - dlg.width() - 10, (parent.height() - dlg.height()) / 2);
}

// Moves the shared dialog before each run and blocks in exec until it is closed. PlaceOverParent
// works in the parent's coordinates, hence the mapping to global ones. Without a parent the dialog
// is centred on the primary screen, whose top left need not be (0, 0).
int ProFeedBackPage::ShowModal(QWidget* parent)
{
    ProFeedBackPage* dlg = GetInstance();
    QPoint at;
    if (parent) {
        at = parent->mapToGlobal(PlaceOverParent(parent->size(), dlg->size()));
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        at = desk.topLeft() + QPoint((desk.width() - dlg->width()) / 2, (desk.height() - dlg->height()) / 2);
    }
    dlg->move(at);
    return dlg->exec();
}

ProFeedBackPage::ProFeedBackPage(QWidget* parent) : QDialog(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(760, 730);
    setAttribute(Qt::WA_TranslucentBackground, true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(true);
    // Must agree with the entry the combo box starts on, because that first selection does not
    // reach OnBtnClicked.
    m_strType = QString::fromUtf8(kTypes[0].text);
    Build();
}

ProFeedBackPage::~ProFeedBackPage()
{
    // Clears the shared pointer when the dialog is deleted other than through Release, so that
    // GetInstance makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

ZVBoxUI* ProFeedBackPage::Build()
{
    auto* frame = new ZVBoxUI;
    frame->m_clrBK = ZGDI::RGBColor(ZColorCfg::dwColor_MainWindow_Bk);
    frame->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    frame->m_clrBorder = ZGDI::RGBColor(ZColorCfg::dwColor_BtnBD);
    frame->m_szRound = ZQX::SIZE(20, 20);
    frame->SetInset(ZQX::RECT(1, 1, 1, 10));
    frame->Add(BuildTopBar());
    frame->Add(BuildBody());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    return frame;
}

ZHBoxUI* ProFeedBackPage::BuildTopBar()
{
    // Replaces all window flags. Qt hides a visible window when its flags change, so this belongs
    // to construction, before the dialog is shown.
    setWindowFlags(Qt::FramelessWindowHint);
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(28);
    bar->AddStretch();
    ZButton* minimise = ZButton::Create(QString(), QString(), 0, 4, 40, 28);
    SetNormal(*minimise, QStringLiteral("min_normal.png"));
    SetHot(*minimise, QStringLiteral("min_hot.png"));
    connect(minimise, &ZButton::clicked, this, &QWidget::showMinimized);
    bar->Add(minimise);
    ZButton* close = ZButton::Create(QString(), QString(), 0, 4, 40, 28);
    SetNormal(*close, QStringLiteral("close_normal.png"));
    SetHot(*close, QStringLiteral("close_hotR.png"));
    // Hiding a QDialog also ends its exec loop, so ShowModal returns. The widget and what was
    // typed into it remain.
    connect(close, &ZButton::clicked, this, &QWidget::hide);
    bar->Add(close);
    return bar;
}

// Stacks the sections from top to bottom and keeps pointers to the parts used later: the type
// list, the two fields and the picture strip. The remaining labels and the add button are looked
// up by object name, so a name changed here must be changed there too.
ZVBoxUI* ProFeedBackPage::BuildBody()
{
    auto* body = new ZVBoxUI;
    body->SetInset(ZQX::RECT(24, 0, 24, 0));
    ZLabelUI* title = ZLabelUI::Create(QString(), QStringLiteral("问题反馈"), ZColorCfg::dwColor_Text, 40, 0, 26);
    body->Add(title);
    body->AddSpace(20);
    body->Add(LeftLabel(QString(), QStringLiteral("反馈类型"), ZColorCfg::dwColor_Text, 36, 0, 21));
    body->AddSpace(12);

    auto* combo = new ZCombUI;
    m_pType = combo;
    combo->setFixedHeight(48);
    combo->m_szRound = ZQX::SIZE(10, 10);
    combo->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    combo->m_clrBorder = Skin("Field_BD");
    combo->m_clrHotBorder = Skin("Btn_HotBD");
    combo->m_clrBK = Skin("Comb_BK");
    combo->m_clrText = ZGDI::RGBColor(ZColorCfg::dwColor_Text);
    combo->m_nFontID = 4;
    combo->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    combo->m_rcTextInset = ZQX::RECT(15, 0, 0, 0);
    const QString dest = QStringLiteral("dest='-34,12,-10,36' ");
    SetNormal(*combo, QStringLiteral("comb_down.png"), dest);
    SetHot(*combo, QStringLiteral("combhot_down.png"), dest);
    combo->SetExpandImage(SkinImage(QStringLiteral("comb_up.png")), dest);
    combo->SetExpandHotImage(SkinImage(QStringLiteral("combhot_up.png")), dest);
    ZListUI& list = combo->GetList();
    list.m_nMaxDropHeight = 300;
    list.SetInset(ZQX::RECT(5, 5, 5, 5));
    list.m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    list.m_clrBorder = Skin("Comb_ListBD");
    list.m_clrBK = Skin("Comb_ListBK");
    list.m_szRound = ZQX::SIZE(5, 5);
    combo->m_pPopupParent = this;
    // Added in the order of kTypes, so index 0 is the type that the constructor stored.
    for (const TypeItem& t : kTypes)
        combo->AddItem(CreateBtn_RebackCombItem(QString::fromLatin1(t.name), QString::fromUtf8(t.text)), 32, true);
    // Done before the ItemSelected connection below exists, so the first selection sets no type
    // itself.
    combo->SelectItem(0, false);
    // The list takes the clicks on its items; a chosen item sets the type as its click would.
    connect(combo, &ZCombUI::ItemSelected, this, [this](ZCombUI* c, int index) {
        // Closes the list first and then treats the choice like a click on the item. A null item
        // at that index stays null through the cast, and OnBtnClicked ignores it.
        c->ExpandList(false);
        OnBtnClicked(qobject_cast<ZButton*>(c->GetItemAt(index)));
    });
    body->Add(combo);

    body->AddSpace(24);
    // The counter's name is the one OnUpdataEdit looks up, and the "/50" has to match the contact
    // limit in eventFilter. The same holds for "/500" and the description below.
    body->Add(CreateNumCount(QStringLiteral("ZProFeedBackPage_ZLabel_PhoneNum"), QStringLiteral("电话或邮箱"),
                             QStringLiteral("/50"), 25, 18));
    body->AddSpace(12);
    m_pContact = CreateEdit_EKey(kPhone, Hint(kPhoneHint), 0, 48);
    body->Add(m_pContact);

    body->AddSpace(24);
    body->Add(CreateNumCount(QStringLiteral("ZProFeedBackPage_ZLabel_ContentNum"), QStringLiteral("问题和意见"),
                             QStringLiteral("/500"), 30, 18));
    body->AddSpace(12);
    m_pContent = CreateRichEdit_EKey(kContent, Hint(kContentHint), 0, 153);
    body->Add(m_pContent);

    body->AddSpace(12);
    ZHBoxUI* pictures = CreateNumCount(kImageCount, QStringLiteral("添加图片或视频"), QStringLiteral("/4"), 15, 18);
    pictures->Add(LeftLabel(QString(), QStringLiteral("(图片大小不超过2M，视频不超1分钟)"), 0x808080, 4, 0, 18));
    body->Add(pictures);
    body->AddSpace(12);
    auto* strip = new ZHBoxUI;
    strip->setFixedHeight(92);
    m_pImages = new ZHBoxUI;
    // Starts almost without width, so the add box stands at the left. OnShowDeliog widens the
    // strip with each picture, which pushes the add box to the right.
    m_pImages->setFixedSize(1, 92);
    strip->Add(m_pImages);
    strip->Add(CreateImageBox(QStringLiteral("ZProFeedBackPage_ZButtonUI_AddImage"),
                              ZResLoader::GetImgP(QStringLiteral("addImage_normal.png")),
                              ZResLoader::GetImgP(QStringLiteral("addImage_hot.png")), 133, 92));
    strip->AddStretch();
    body->Add(strip);

    body->AddSpace(15);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(32);
    row->AddStretch();
    ZButton* ok = ZButton::Create(QStringLiteral("ZProFeedBackPage_ZButtonUI_OK"), QStringLiteral("提交反馈"),
                                  ZColorCfg::dwColor_Text, 32, 100, 32);
    // The accent colour, from which its text stands out in both skins.
    ok->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    ok->m_clrHotBK = QColor::fromRgba(ZColorCfg::dwColor_Pellan).darker(120);
    ok->m_szRound = ZQX::SIZE(5, 5);
    connect(ok, &ZButton::Clicked, this, &ProFeedBackPage::OnBtnClicked);
    row->Add(ok);
    row->AddStretch();
    body->Add(row);
    return body;
}

// An item's own click and the list's ItemSelected both lead to OnBtnClicked. Running it twice for
// one choice does no harm, since it stores the same text again.
ZButton* ProFeedBackPage::CreateBtn_RebackCombItem(QString name, QString text)
{
    ZButton* item = ZButton::Create(name, text, ZColorCfg::dwColor_Text, 5, 0, 32);
    item->setToolTip(ZTextConvert::Text(text));
    item->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->m_rcTextInset = ZQX::RECT(14, 0, 0, 0);
    item->m_clrHotBK = Skin("CombItem_HotBK");
    const QColor brand = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
    item->m_clrHotText = brand;
    item->m_clrSelectedText = brand;
    item->m_clrSelectedHotText = brand;
    item->m_clrHotBorder = brand;
    item->m_clrBorder = Qt::transparent;
    item->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    connect(item, &ZButton::Clicked, this, &ProFeedBackPage::OnBtnClicked);
    return item;
}

// Makes a row of caption, counter and limit. Only the counter gets the object name, through which
// later updates find it; it starts at 0.
ZHBoxUI* ProFeedBackPage::CreateNumCount(QString countName, QString caption, QString suffix, int width, int height)
{
    auto* row = new ZHBoxUI;
    row->setFixedHeight(21);
    row->Add(LeftLabel(QString(), caption, ZColorCfg::dwColor_Text, 36, TextWidth(caption, 36) + 5, 21));
    for (const auto& part : {std::make_pair(countName, QStringLiteral("0")), std::make_pair(QString(), suffix)}) {
        // The suffix is never cut short.
        const int w = part.first.isEmpty() ? std::max(width, TextWidth(part.second, 4) + 5) : width;
        ZLabelUI* label = ZLabelUI::Create(part.first, part.second, ZColorCfg::dwColor_TipText, 4, w, height);
        label->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->Add(label);
    }
    return row;
}

ZEditUI* ProFeedBackPage::CreateEdit_EKey(QString name, QString hint, int width, int height)
{
    ZEditUI* edit = ZEditUI::Create(name, ZColorCfg::dwColor_TipText, 5, width, height);
    edit->SetName(name);
    edit->SetMargins(QMargins(10, 5, 5, 5));
    edit->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    edit->m_clrBorder = Skin("Field_BD");
    edit->m_clrHotBorder = Skin("Btn_HotBD");
    edit->m_szRound = ZQX::SIZE(10, 10);
    // The hint goes in as the field's text, in the tip colour given at creation; eventFilter takes
    // it out when the field gains focus.
    edit->SetText(hint, true);
    edit->EnableIme(false);
    edit->SetBkColor(ZGDI::RGBColor(ZColorCfg::dwColor_MainWindow_Bk));
    // Installed on the inner editor, because that is the object that receives the keys and the
    // focus. The filter compares against the same object.
    edit->GetEdit()->installEventFilter(this);
    return edit;
}

// The counterpart of CreateEdit_EKey for several lines of text, with the same hint and event
// filter arrangement.
ZRichEditUI* ProFeedBackPage::CreateRichEdit_EKey(QString name, QString hint, int width, int height)
{
    ZRichEditUI* edit = ZRichEditUI::Create(name, ZGDI::RGBColor(ZColorCfg::dwColor_TipText), 5, width, height);
    edit->SetName(name);
    edit->SetBkColor(ZGDI::RGBColor(ZColorCfg::dwColor_MainWindow_Bk));
    edit->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    edit->m_clrBorder = Skin("Field_BD");
    edit->m_clrHotBorder = Skin("Btn_HotBD");
    edit->m_szRound = ZQX::SIZE(10, 10);
    edit->SetInset(ZQX::RECT(10, 10, 10, 10));
    edit->SetText(hint);
    edit->GetEdit()->installEventFilter(this);
    return edit;
}

ZButton* ProFeedBackPage::CreateImageBox(QString name, QImage* normal, QImage* hot, int width, int height)
{
    // The normal picture is required by the call, while a null `hot` just leaves the box without a
    // hover picture.
    ZButton* box = ZButton::CreateImageBtn(name, normal, width, height);
    if (hot)
        box->SetHotImage(hot);
    box->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    box->m_clrBorder = Skin("Field_BD");
    box->m_szRound = ZQX::SIZE(10, 10);
    connect(box, &ZButton::Clicked, this, &ProFeedBackPage::OnBtnClicked);
    return box;
}

bool ProFeedBackPage::eventFilter(QObject* object, QEvent* event)
{
    // The filters are installed before BuildBody has stored the pointers, so either pointer can
    // still be null when an event arrives.
    const bool contact = m_pContact && object == m_pContact->GetEdit();
    const bool content = m_pContent && object == m_pContent->GetEdit();
    if (!contact && !content)
        return QDialog::eventFilter(object, event);
    const QString hint = Hint(contact ? kPhoneHint : kContentHint);
    const QString text = contact ? m_pContact->GetEdit()->text() : m_pContent->GetEdit()->toPlainText();
    if (event->type() == QEvent::KeyPress) {
        const int limit = contact ? 49 : 499;
        // A key press arrives before the editor acts on it, so n is the length without this key. A
        // field that still shows its hint counts as empty.
        const int n = text == hint ? 0 : text.length();
        const bool back = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace;
        // With a limit of 49, a contact of 49 characters takes one more and reaches 50; at 50 the
        // key is refused. The description stops at 500 in the same way. Backspace always passes,
        // or a full field could not be shortened by it.
        const bool refuse = !back && n > limit;
        Json::Value v;
        // Flag 0 marks a refused key and turns the field red; flag 1 restores its normal colours.
        // The command is posted for each key press, refused or not.
        v["flag"] = refuse ? 0 : 1;
        v["nLen"] = n;
        ZCmd::PostCmd(QString::fromLatin1(contact ? "UpdateProfbPage_pEdit" : "UpdateProfbPage_pREdit"), sCmdParam(0, 0, v));
        if (refuse)
            return true;
    } else if (event->type() == QEvent::FocusIn && text == hint) {
        // Clears the hint before the user types, as it would otherwise become part of the input.
        // Text the user entered earlier does not match the hint and is left alone.
        if (contact) {
            m_pContact->SetText(QString(), true);
            m_pContact->SetTextColor(ZGDI::RGBColor(ZColorCfg::dwColor_Text));
        } else {
            m_pContent->SetText(QString());
            m_pContent->SetTextColor(ZGDI::RGBColor(ZColorCfg::dwColor_Text));
        }
    } else if (event->type() == QEvent::FocusOut && text.isEmpty()) {
        // A field left empty gets its hint back, in the tip colour that sets it apart from input.
        if (contact) {
            m_pContact->SetText(hint, true);
            m_pContact->SetTextColor(ZGDI::RGBColor(ZColorCfg::dwColor_TipText));
        } else {
            m_pContent->SetText(hint);
            m_pContent->SetTextColor(ZGDI::RGBColor(ZColorCfg::dwColor_TipText));
        }
    }
    return QDialog::eventFilter(object, event);
}

// Receives the commands eventFilter posts and the one for the image counter. The -1 given as
// default is neither 0 nor 1, so OnUpdataEdit then leaves the colours alone.
void ProFeedBackPage::OnCmd(QString name, sCmdParam& param)
{
    const auto number = [&param](const char* key) { return ZJson::ExactInt(param.vParam, key, -1); };
    if (name == QLatin1String("UpdateProfbPage_pEdit"))
        OnUpdataEdit(kPhone, number("flag"), number("nLen"));
    else if (name == QLatin1String("UpdateProfbPage_pREdit"))
        OnUpdataEdit(kContent, number("flag"), number("nLen"));
    else if (name == QLatin1String("UpdateProfbPage_imageC"))
        OnUpdateImageCount();
}

// Picks the field and its counter label by name; another name changes nothing. A flag other than 0
// or 1 keeps the colours but still updates the count.
void ProFeedBackPage::OnUpdataEdit(QString editName, int flag, int length)
{
    ZControlUI* edit = nullptr;
    QString count;
    if (editName == QLatin1String(kPhone)) {
        edit = m_pContact;
        count = QStringLiteral("ZProFeedBackPage_ZLabel_PhoneNum");
    } else if (editName == QLatin1String(kContent)) {
        edit = m_pContent;
        count = QStringLiteral("ZProFeedBackPage_ZLabel_ContentNum");
    }
    if (!edit)
        return;
    if (flag == 0 || flag == 1) {
        const QColor red(0xFF, 0x5C, 0x5C);
        edit->m_clrBorder = flag ? Skin("Btn_BD") : red;
        edit->m_clrHotBorder = flag ? Skin("Btn_HotBD") : red;
        const QColor text = flag ? ZGDI::RGBColor(ZColorCfg::dwColor_Text) : red;
        // The pointer `edit` has the common base type, so the text colour is set through the
        // member that has the field's own type.
        if (edit == m_pContact)
            m_pContact->SetTextColor(text);
        else
            m_pContent->SetTextColor(text);
    }
    edit->update();
    // The counter is searched for on each call and simply skipped when no label has that name.
    if (auto* label = findChild<ZLabelUI*>(count))
        label->SetText(ZStrCoding::LongToStr(length));
}

void ProFeedBackPage::OnUpdateImageCount()
{
    if (auto* label = findChild<ZLabelUI*>(QString::fromLatin1(kImageCount)))
        label->SetText(ZStrCoding::LongToStr(m_nImageCount));
}

// Shared by the type items, the add box and the submit button, which it tells apart by object
// name. The types are tried first and return at once.
void ProFeedBackPage::OnBtnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    for (const TypeItem& t : kTypes) {
        if (name == QLatin1String(t.name)) {
            m_strType = QString::fromUtf8(t.text);
            return;
        }
    }
    if (name == QLatin1String("ZProFeedBackPage_ZButtonUI_AddImage"))
        OnShowDeliog();
    else if (name == QLatin1String("ZProFeedBackPage_ZButtonUI_OK"))
        OnSubmit();
}

// Adds one picture to the strip, up to four. Cancelling the picker changes neither the strip nor
// the count, but it does leave m_strLastPath empty.
void ProFeedBackPage::OnShowDeliog()
{
    if (m_nImageCount > 3)
        return;
    m_strLastPath = m_pPicker(this, ZTextConvert::Text(QStringLiteral("选择图片")), QStringLiteral("."),
                              QStringLiteral("(*.png);;(*.jpg);;(*.bmp);;"));
    if (m_strLastPath.isEmpty())
        return;
    auto* view = new ZImgView(nullptr, m_strLastPath);
    view->setFixedSize(133, 92);
    view->m_nShowMode = 0;
    view->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    view->m_clrBorder = Skin("Btn_BD");
    view->m_szRound = ZQX::SIZE(10, 10);
    m_pImages->Add(view);
    m_pImages->AddSpace(40);
    ++m_nImageCount;
    OnUpdateImageCount();
    // The width is fixed, so it must be worked out again after each addition, or the new picture
    // would not fit in the strip.
    m_pImages->setFixedWidth(m_pImages->ItemsTotalWidth() + 10);
    // With the fourth picture the add box disappears. The check at the top holds the same limit on
    // its own: a count of 3 still lets one in, 4 does not.
    if (m_nImageCount >= 4)
        if (auto* add = findChild<ZButton*>(QStringLiteral("ZProFeedBackPage_ZButtonUI_AddImage")))
            add->hide();
}

// Gives an empty string while the field shows its hint, so the hint never ends up in the mail as
// contact details.
QString ProFeedBackPage::ContactText() const
{
    const QString text = m_pContact ? m_pContact->GetText() : QString();
    return text == Hint(kPhoneHint) ? QString() : text;
}

QString ProFeedBackPage::DescriptionText() const
{
    // Read as plain text, the same form that eventFilter compares with the hint.
    const QString text = m_pContent ? m_pContent->GetEdit()->toPlainText() : QString();
    return text == Hint(kContentHint) ? QString() : text;
}

// Puts the description first, followed by type, contact, device model, system and driver version,
// separated by HTML breaks. The device is the one current at the time of the call, not when the
// dialog was opened.
QString ProFeedBackPage::MailBody()
{
    const sTabletInfo dev = DevInterface::GetCurTabletInfo();
    return DescriptionText() + "<br/><br/>" + QStringLiteral("问题类型：") + m_strType + "<br/>"
           + QStringLiteral("联系方式：") + ContactText() + "<br/>" + QStringLiteral("设备型号：") + dev.sDevType
           + "<br/>" + QStringLiteral("系统版本号：") + QSysInfo::prettyProductName() + "<br/>"
           + QStringLiteral("驱动版本号：") + ZGlobal::GetModuleVersion(ZGlobal::GetAppFullPath(), true);
}

// Reports only that the mail program could not be started. The dialog stays open either way, with
// its entries in place.
void ProFeedBackPage::OnSubmit()
{
    if (!SendEmial(MailBody())) {
        QMessageBox box;
        box.setText(QStringLiteral("启动邮箱失败"));
        box.exec();
    }
}

// The result tells whether the system accepted the URL. Whether the user then sends the mail is
// not known here.
bool ProFeedBackPage::SendEmial(QString body)
{
    const QString subject = QStringLiteral("Pellan驱动问题反馈");
    return QDesktopServices::openUrl(ZFeedbackMail::MailUrl(ZFeedbackMail::SupportAddress(), subject, body));
}

QString ProFeedBackPage::GetSysVersion() { return QSysInfo::prettyProductName(); }
QString ProFeedBackPage::GetSysVersion_Mac() { return QSysInfo::prettyProductName(); }
QString ProFeedBackPage::GetSysVersion_Win() { return QSysInfo::prettyProductName(); }

// Remembers where inside the dialog the mouse went down. The window is frameless and has no title
// bar to drag, so these three handlers move it.
void ProFeedBackPage::mousePressEvent(QMouseEvent* e)
{
    m_nPressX = e->pos().x();
    m_nPressY = e->pos().y();
    m_bDragging = true;
    QDialog::mousePressEvent(e);
}

void ProFeedBackPage::mouseMoveEvent(QMouseEvent* e)
{
    // Keeps the pressed point under the pointer. Pressed at (30, 10) with the pointer now at
    // global (530, 310), the dialog moves to (500, 300).
    if (m_bDragging)
        move(e->globalPos() - QPoint(m_nPressX, m_nPressY));
    QDialog::mouseMoveEvent(e);
}

void ProFeedBackPage::mouseReleaseEvent(QMouseEvent* e)
{
    // Without this, later move events would go on dragging the dialog.
    m_bDragging = false;
    QDialog::mouseReleaseEvent(e);
}
