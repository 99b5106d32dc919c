/*
 * Turns mouse events into signals and keeps the selection of options consistent within named
 * groups. A mouse event becomes the plain clicked signal, which one slot forwards as Clicked with
 * the sender and, for an option, a second slot turns into a selection change. Options find their
 * group mates through the static map in ZOptionUIGroupMng, so an option's m_strGroup and its entry
 * in that map have to change together. The Create functions return widgets without a parent, which
 * the caller has to place in a container or layout.
 */
#include "skin/ZButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

template <typename T>
void ApplyCommon(T* control, const QString& name, const QString& text, QColor colour, int fontId, int width, int height)
{
    control->setObjectName(name);
    control->SetText(text);
    control->m_clrText = colour;
    control->m_nFontID = fontId;
    // Zero or a negative value leaves that side unfixed, for a layout to decide.
    if (width > 0)
        control->setFixedWidth(width);
    if (height > 0)
        control->setFixedHeight(height);
}

// Reads 0xRRGGBB: 0xFF8000 gives 255, 128, 0. The top byte is dropped and the colour is opaque.
QColor Rgb(unsigned int colour) { return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }

// A text control of the label and button factories: tool tip = the shown text.
template <typename T>
T* CreateTextControl(const QString& name, const QString& text, unsigned int colour, int fontId, int width, int height)
{
    auto* control = new T;
    ApplyCommon(control, name, text, Rgb(colour), fontId, width, height);
    // Has to follow ApplyCommon, which sets the text first.
    control->setToolTip(control->m_strText);
    return control;
}

} // namespace

ZLabelUI::ZLabelUI(QWidget* parent) : ZControlUI(parent) { setAttribute(Qt::WA_TranslucentBackground, true); }

ZLabelUI* ZLabelUI::Create(const QString& name, const QString& text, unsigned int colour, int fontId, int width,
                           int height)
{
    return CreateTextControl<ZLabelUI>(name, text, colour, fontId, width, height);
}

void ZLabelUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintUI(painter, QRect(0, 0, width(), height()));
}

ZButton::ZButton(QWidget* parent) : ZControlUI(parent)
{
    // Receivers of Clicked get the button as an argument, so one slot can serve several buttons.
    connect(this, &ZButton::clicked, this, &ZButton::OnClicked);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::ClickFocus);
}

ZButton* ZButton::Create(const QString& name, const QString& text, unsigned int colour, int fontId, int width,
                         int height)
{
    return CreateTextControl<ZButton>(name, text, colour, fontId, width, height);
}

ZButton* ZButton::CreateImageBtn(const QString& name, QImage* image, int width, int height)
{
    auto* button = new ZButton;
    button->setObjectName(name);
    button->SetNormalImage(image);
    if (width > 0)
        button->setFixedWidth(width);
    if (height > 0)
        button->setFixedHeight(height);
    return button;
}

void ZButton::PaintButton(QPainter& painter) { PaintUI(painter, QRect(0, 0, width(), height())); }

void ZButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintButton(painter);
}

void ZButton::mousePressEvent(QMouseEvent*)
{
    // The press stays here: the parent never sees it.
    m_bPressed = true;
    // By default the click fires on the press, before the release arrives.
    if (!m_bClickOnRelease)
        emit clicked();
}

void ZButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt's default handler ignores the event, so unlike the press the release travels on to the
    // parent.
    QWidget::mouseReleaseEvent(e);
    if (m_bClickOnRelease)
        emit clicked();
}

void ZButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt's handling turns the double click into one more press.
    QWidget::mouseDoubleClickEvent(e);
    // A double click therefore yields two clicked signals besides this one. When clicks fire on
    // release, the second clicked comes after DoubleClicked.
    emit DoubleClicked(this);
}

// Left to the parent, which can follow the mouse across the button.
void ZButton::mouseMoveEvent(QMouseEvent* e) { e->ignore(); }

void ZButton::enterEvent(QEvent* e)
{
    ZControlUI::enterEvent(e);
    emit enter();
}

void ZButton::leaveEvent(QEvent* e)
{
    ZControlUI::leaveEvent(e);
    emit leave();
}

std::map<QString, ZOptionUIGroupMng::Group> ZOptionUIGroupMng::m_mapGroup;

ZOptionUI::ZOptionUI(QWidget* parent) : ZButton(parent)
{
    // The base constructor connected its own slot first, and Qt calls slots in connection order.
    // Directly connected receivers of Clicked therefore still see the old selection; SelectChanged
    // reports the new one.
    connect(this, &ZButton::clicked, this, &ZOptionUI::OnClicked);
    setCursor(Qt::PointingHandCursor);
}

ZOptionUI::~ZOptionUI()
{
    // A registry that outlives its options keeps no dangling entry.
    if (!m_strGroup.isEmpty())
        ZOptionUIGroupMng::RemoveOptionUIFromGroup(this, m_strGroup);
}

ZOptionUI* ZOptionUI::Create(const QString& name, const QString& text, QColor colour, int fontId, int width, int height,
                             const QString& group)
{
    auto* option = new ZOptionUI;
    ApplyCommon(option, name, text, colour, fontId, width, height);
    option->SetGroup(group);
    return option;
}

// The old group is left before m_strGroup is overwritten, since the name is the key to the old
// entry. An empty name means no group and is not registered.
void ZOptionUI::SetGroup(const QString& group)
{
    if (group == m_strGroup)
        return;
    if (!m_strGroup.isEmpty())
        ZOptionUIGroupMng::RemoveOptionUIFromGroup(this, m_strGroup);
    m_strGroup = group;
    if (!group.isEmpty())
        ZOptionUIGroupMng::AddOptionUIToGroup(this, group);
}

// Only this option can emit SelectChanged; group mates are cleared and repainted silently. An
// option without a group finds an empty list and affects nobody else.
void ZOptionUI::Selected(bool select, bool notify)
{
    // Setting the same state again does nothing and sends no signal.
    if (select == m_bSelected)
        return;
    m_bSelected = select;
    for (ZOptionUI* other : ZOptionUIGroupMng::OptionUIList(m_strGroup)) {
        if (other == this)
            continue;
        other->m_bSelected = false;
        other->update();
    }
    // Emitted after the whole group is updated, so receivers see one consistent state.
    if (notify)
        emit SelectChanged(this);
    update();
}

// A null parent or an unknown name is quietly ignored. The search covers all descendants, not just
// direct children.
void ZOptionUI::SafeSelected(QObject* parent, const QString& name, bool select, bool notify)
{
    if (!parent)
        return;
    if (ZOptionUI* option = parent->findChild<ZOptionUI*>(name))
        option->Selected(select, notify);
}

void ZOptionUI::OnClicked()
{
    if (!m_strGroup.isEmpty()) {
        // Clicking the selected member of a group changes nothing, so clicks cannot leave the
        // group without a selection. An option outside a group toggles instead.
        if (!m_bSelected)
            Selected(true, true);
        return;
    }
    Selected(!m_bSelected, true);
}

ZOptionUIGroupMng::Group* ZOptionUIGroupMng::GetGroup(const QString& name)
{
    // Uses find because operator[] would create an empty group for each unknown name.
    const auto it = m_mapGroup.find(name);
    return it == m_mapGroup.end() ? nullptr : &it->second;
}

void ZOptionUIGroupMng::AddOptionUIToGroup(ZOptionUI* option, const QString& name)
{
    // Creates the group on first use; adding an option twice leaves one entry.
    m_mapGroup[name][option] = option;
}

void ZOptionUIGroupMng::RemoveOptionUIFromGroup(ZOptionUI* option, const QString& name)
{
    if (Group* group = GetGroup(name))
        group->erase(option);
}

// Returns a copy, so callers can loop over it while options join or leave the group.
std::vector<ZOptionUI*> ZOptionUIGroupMng::OptionUIList(const QString& name)
{
    std::vector<ZOptionUI*> list;
    if (const Group* group = GetGroup(name)) {
        for (const auto& entry : *group)
            list.push_back(entry.first);
    }
    return list;
}
