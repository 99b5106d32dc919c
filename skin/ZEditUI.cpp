/*
 * Wraps Qt's line and text editors so that colours, fonts and margins come from the skin. Colours
 * reach the editor as style sheets built by Sheet, which the setters and the event filters apply
 * again whenever a colour, focus or hover changes. The single-line edit puts its default text into
 * the editor as real content: paintEvent inserts it, gaining focus removes it, and GetText and
 * OnTextChanged compare against it.
 */
#include "skin/ZEditUI.h"

#include "skin/ZFontMng.h"

#include <QEvent>
#include <QIntValidator>
#include <QPainter>

#include <cstdlib>

namespace {

// Opaque red text with no background set gives "color: rgba(255,0,0,255)" and "background-color:
// rgba(0,0,0,0)"; alpha runs from 0 to 255 here.
QString Sheet(const char* widget, const QColor& text, const QColor& givenBackground)
{
    // A background colour that was never set leaves the skin showing through.
    const QColor background = givenBackground.isValid() ? givenBackground : QColor(0, 0, 0, 0);
    const QString colour = QStringLiteral("color: rgba(%1,%2,%3,%4)")
                               .arg(text.red())
                               .arg(text.green())
                               .arg(text.blue())
                               .arg(text.alpha());
    const QString fill = QStringLiteral("background-color: rgba(%1,%2,%3,%4)")
                             .arg(background.red())
                             .arg(background.green())
                             .arg(background.blue())
                             .arg(background.alpha());
    return QStringLiteral("%1 {%2; border-width : 0; border-style:outset; %3}").arg(widget, colour, fill);
}

void SetPaletteText(QWidget& w, const QColor& colour)
{
    QPalette palette = w.palette();
    palette.setColor(QPalette::All, QPalette::Text, colour);
    w.setPalette(palette);
}

// Name, fixed size when non-zero, font and text colour of a new edit.
template <typename T>
T* SetUpEdit(T* edit, const QString& name, QColor colour, int fontId, int width, int height)
{
    // Relies just on setters that both edit classes share. The edits come without a parent, so the
    // caller has to give them one or delete them.
    edit->SetName(name);
    if (height != 0)
        edit->setFixedHeight(height);
    if (width != 0)
        edit->setFixedWidth(width);
    edit->SetFont(fontId);
    edit->SetTextColor(colour);
    return edit;
}

} // namespace

// The editor is a member and also a Qt child of this widget. It is destroyed before the QWidget
// base and then drops out of the child list, so nobody else may delete it.
ZEditUI::ZEditUI(QWidget* parent, QMargins margins) : ZControlUI(parent), m_Edit(this), m_Margins(margins)
{
    m_Edit.setStyleSheet(QStringLiteral("QLineEdit {border-width:0; border-style:outset; background: rgb(240, 240, 240); }"));
    m_Edit.installEventFilter(this);
    m_Edit.setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(&m_Edit, &QLineEdit::textChanged, this, &ZEditUI::OnTextChanged);
}

// Colour is 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0. Higher bits are ignored and the
// colour is opaque.
ZEditUI* ZEditUI::Create(const QString& name, unsigned int colour, int fontId, int width, int height)
{
    return SetUpEdit(new ZEditUI(nullptr, QMargins(15, 6, 15, 6)), name,
                     QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF), fontId, width, height);
}

QString ZEditUI::StyleSheet(const QColor& text, const QColor& background) { return Sheet("QLineEdit", text, background); }

void ZEditUI::SetTextColor(QColor colour)
{
    m_clrText = colour;
    m_Edit.setStyleSheet(StyleSheet(colour, m_clrBK));
}

// The base setter goes first because the sheet is then built from m_clrBK.
void ZEditUI::SetBkColor(QColor colour)
{
    sProperty_UI::SetBkColor(colour);
    m_Edit.setStyleSheet(StyleSheet(m_clrText, m_clrBK));
}

// Keeps the hook's result, so later comparisons are made with the text really shown. The editor
// itself is filled at the next paintEvent.
void ZEditUI::SetDefaultText(const QString& text, QColor colour)
{
    m_clrDefaultText = colour;
    m_strDefaultText = m_pHookFunc_SetText ? m_pHookFunc_SetText(this, text) : text;
}

void ZEditUI::SetText(const QString& text, bool notify)
{
    // setText() emits textChanged before it returns, so the flag covers just this change and
    // notification is on again afterwards.
    m_bNotify = notify;
    m_Edit.setText(text);
    m_bNotify = true;
}

// A user who types exactly the default text is therefore read as having entered nothing.
QString ZEditUI::GetText() const
{
    const QString text = m_Edit.text().trimmed();
    return text == m_strDefaultText ? QString() : text;
}

void ZEditUI::SetNumberOnly(bool on)
{
    // QLineEdit does not own its validator, so the old one is deleted here, after the editor has
    // stopped using it. The validator limits typing; text set from code is not checked.
    const QValidator* old = m_Edit.validator();
    m_Edit.setValidator(on ? new QIntValidator(this) : nullptr);
    delete old;
}

void ZEditUI::SetName(const QString& name)
{
    setObjectName(name);
    m_Edit.setObjectName(name);
}

// The editor copies the shared font, so later changes to its own font leave the table alone.
void ZEditUI::SetFont(int fontId) { m_Edit.setFont(*ZFontMng::Font(fontId)); }

void ZEditUI::OnTextChanged(const QString& text)
{
    // With a limit of 5, "abcdefg" is set to "abcde", which re-enters this slot, passes the test
    // and is reported there. Returning here keeps the change from being reported twice. The
    // default text may exceed the limit.
    if (m_nMaxChar > 0 && text != m_strDefaultText && text.size() > m_nMaxChar) {
        m_Edit.setText(text.left(m_nMaxChar));  // reports the cut text
        return;
    }
    if (m_bNotify)
        emit TextChanged(this, text);
}

// Watches the editor's events without consuming them: returning false lets the editor handle them
// as usual.
bool ZEditUI::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == &m_Edit) {
        switch (e->type()) {
        case QEvent::FocusIn:
            // The default text is real content and must go before the user types.
            if (m_Edit.text().trimmed() == m_strDefaultText)
                m_Edit.clear();
            m_Edit.setStyleSheet(StyleSheet(m_clrText, m_clrHotBK));
            break;
        case QEvent::FocusOut:
        case QEvent::HoverLeave:
            m_Edit.setStyleSheet(StyleSheet(m_clrText, m_clrBK));
            break;
        case QEvent::HoverEnter:
            m_Edit.setStyleSheet(StyleSheet(m_clrText, m_clrHotBK));
            break;
        default:
            break;
        }
    }
    return false;
}

// Chooses the text colour while painting. Real text gets the normal colour; an empty, unfocused
// editor is filled with the default text; an empty editor with focus is left alone, so the default
// does not come back under the caret.
void ZEditUI::paintEvent(QPaintEvent* e)
{
    ZControlUI::paintEvent(e);
    const QString text = m_Edit.text().trimmed();
    if (!text.isEmpty() && text != m_strDefaultText) {
        SetPaletteText(m_Edit, m_clrText);
    } else if (!m_Edit.hasFocus()) {
        SetPaletteText(m_Edit, m_clrDefaultText.isValid() ? m_clrDefaultText : m_clrText);
        // Set only when different, as setText() changes the editor and reports through
        // OnTextChanged.
        if (m_Edit.text() != m_strDefaultText)
            m_Edit.setText(m_strDefaultText);
        m_Edit.setCursorPosition(0);
    }
}

void ZEditUI::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // QRect built from two points includes both, hence the -1. At width 200 with side margins of
    // 15 the editor runs from 15 to 184, which is 170 pixels.
    m_Edit.setGeometry(QRect(QPoint(m_Margins.left(), m_Margins.top()),
                             QPoint(width() - 1 - m_Margins.right(), height() - 1 - m_Margins.bottom())));
}

ZRichEditUI::ZRichEditUI(QWidget* parent) : ZControlUI(parent), m_Edit(this)
{
    m_Edit.setStyleSheet(QStringLiteral("QTextEdit {border-width:0; border-style:outset; background: rgb(240, 240, 240); }"));
    m_Edit.installEventFilter(this);
    m_Edit.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(&m_Edit, &QTextEdit::textChanged, this, &ZRichEditUI::OnTextChanged);
}

ZRichEditUI* ZRichEditUI::Create(const QString& name, QColor colour, int fontId, int width, int height)
{
    return SetUpEdit(new ZRichEditUI, name, colour, fontId, width, height);
}

QString ZRichEditUI::StyleSheet(const QColor& text, const QColor& background)
{
    return Sheet("QTextEdit", text, background);
}

void ZRichEditUI::SetTextColor(QColor colour)
{
    m_clrText = colour;
    m_Edit.setStyleSheet(StyleSheet(colour, m_clrBK));
}

void ZRichEditUI::SetBkColor(QColor colour)
{
    m_clrBK = colour;
    m_Edit.setStyleSheet(StyleSheet(m_clrText, colour));
}

// Signs are dropped, so -5 and 5 both move the edge inwards by 5. The editor moves at the next
// resizeEvent.
void ZRichEditUI::SetInset(ZQX::RECT inset)
{
    m_rcInset = ZQX::RECT(std::abs(inset.left), std::abs(inset.top), std::abs(inset.right), std::abs(inset.bottom));
}

void ZRichEditUI::SetWordWrap(bool wrap)
{
    // Two settings are needed: the first says where a line may break, the second whether lines are
    // wrapped to the widget's width at all.
    m_Edit.setWordWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    m_Edit.setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void ZRichEditUI::SetName(const QString& name)
{
    setObjectName(name);
    m_Edit.setObjectName(name);
}

void ZRichEditUI::SetFont(int fontId) { m_Edit.setFont(*ZFontMng::Font(fontId)); }

bool ZRichEditUI::eventFilter(QObject* obj, QEvent* e)
{
    if (obj != &m_Edit)
        return false;
    const QEvent::Type type = e->type();
    // Leaving with the mouse restyles just when the window is inactive. The sheet applied here has
    // a transparent background in all four cases, so m_clrBK shows again once a colour setter is
    // called.
    const bool leaveInactive = type == QEvent::HoverLeave && !m_Edit.isActiveWindow();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::HoverEnter || leaveInactive)
        m_Edit.setStyleSheet(StyleSheet(m_clrText, Qt::transparent));
    return false;
}

void ZRichEditUI::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_Edit.setGeometry(QRect(QPoint(m_rcInset.left, m_rcInset.top),
                             QPoint(width() - 1 - m_rcInset.right, height() - 1 - m_rcInset.bottom)));
}
