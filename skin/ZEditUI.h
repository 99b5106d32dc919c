// Skinned single-line and multi-line text entry: the skin paints frame and
// background, a borderless Qt editor sits inside margins.
#pragma once

#include "skin/ZControlUI.h"

#include <QLineEdit>
#include <QMargins>
#include <QTextEdit>

// Line edit whose default text is stored as content of the inner editor, not as a Qt placeholder.
// Read it through GetText(), since the editor's own text() may return the default.
class ZEditUI : public ZControlUI {
    Q_OBJECT
public:
    ZEditUI(QWidget* parent = nullptr, QMargins margins = QMargins());
    // Margins 15, 6, 15, 6; width and height fixed when non-zero.
    static ZEditUI* Create(const QString& name, unsigned int colour, int fontId, int width, int height);
    // An invalid background colour is turned into a fully transparent one.
    static QString StyleSheet(const QColor& text, const QColor& background);

    void SetTextColor(QColor colour);
    void SetBkColor(QColor colour);
    // Shown while empty and unfocused; passes the set-text hook.
    void SetDefaultText(const QString& text, QColor colour);
    QString GetDefaultText() const { return m_strDefaultText; }
    // With notify false, TextChanged is held back for this one change.
    void SetText(const QString& text, bool notify);
    // Trimmed text; empty when it is the default text.
    QString GetText() const;
    // Counts UTF-16 units; 0 or less means no limit. Text already present is cut at its next
    // change, not here.
    void SetMaxChar(int count) { m_nMaxChar = count; }
    // Used by the next resizeEvent; the editor does not move at once.
    void SetMargins(QMargins margins) { m_Margins = margins; }
    void SetNumberOnly(bool on);
    void SetReadOnly(bool on) { m_Edit.setReadOnly(on); }
    void EnableIme(bool on) { m_Edit.setAttribute(Qt::WA_InputMethodEnabled, on); }
    void SetSel(long start, long length) { m_Edit.setSelection(static_cast<int>(start), static_cast<int>(length)); }
    void SetName(const QString& name);
    void SetFont(int fontId);
    QLineEdit* GetEdit() { return &m_Edit; }
    QString GetClass() override { return QStringLiteral("ZEditUI"); }

signals:
    // Also fired when the default text is put in or cleared, so listeners should ask GetText() for
    // the value entered.
    void TextChanged(ZEditUI* edit, QString text);

public slots:
    void OnTextChanged(const QString& text);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit m_Edit;
    QString m_strDefaultText;
    QColor m_clrDefaultText;
    QMargins m_Margins;
    int m_nMaxChar = 0;
    // False only while SetText runs with notify off.
    bool m_bNotify = true;
};

// Multi-line counterpart without default text, length limit or a way to silence TextChanged.
class ZRichEditUI : public ZControlUI {
    Q_OBJECT
public:
    explicit ZRichEditUI(QWidget* parent = nullptr);
    static ZRichEditUI* Create(const QString& name, QColor colour, int fontId, int width, int height);
    static QString StyleSheet(const QColor& text, const QColor& background);
    static QString GetText(QTextEdit& edit) { return edit.toPlainText(); }

    void SetTextColor(QColor colour);
    void SetBkColor(QColor colour);
    void SetInset(ZQX::RECT inset);
    // QTextEdit guesses the format, so text that looks like HTML is taken as rich text, while
    // GetText() returns it without markup.
    void SetText(const QString& text) { m_Edit.setText(text); }
    QString GetText() { return GetText(m_Edit); }
    void SetWordWrap(bool wrap);
    void SetReadOnly(bool on) { m_Edit.setReadOnly(on); }
    void EnableIme(bool on) { m_Edit.setAttribute(Qt::WA_InputMethodEnabled, on); }
    void SetName(const QString& name);
    void SetFont(int fontId);
    QTextEdit* GetEdit() { return &m_Edit; }
    QString GetClass() override { return QStringLiteral("ZRichEditUI"); }

signals:
    void TextChanged(ZRichEditUI* edit, QString text);

public slots:
    // Runs for changes made through SetText as well as for typing.
    void OnTextChanged() { emit TextChanged(this, m_Edit.toPlainText()); }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QTextEdit m_Edit;
    // Distance kept free on each side, not a position; SetInset stores it without negative values.
    ZQX::RECT m_rcInset;
};
