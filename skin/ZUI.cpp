/*
 * Offers stateless helpers for skin strings, image drawing and widget trees. ParseStr cuts a
 * property string into a file name and rectangles through StrToRect, and DrawImgWithCorner divides
 * image and target with the same GetRects so that slices pair up by index. The two FindChild
 * overloads call each other to cross between widgets and layouts. The clearing functions delete
 * immediately, so pointers to the removed widgets become invalid on return.
 */
#include "skin/ZUI.h"

#include "common/text/ZTextConvert.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

namespace {

// Text between the two single quotes that follow `key`; empty when either is missing.
QString QuotedValue(const QString& str, const QString& key)
{
    // For "file='a.png'" the key is at 0 and the quotes at 5 and 11, so the 5 characters from 6 on
    // are returned.
    const int at = str.indexOf(key);
    if (at < 0)
        return QString();
    const int open = str.indexOf(QLatin1Char('\''), at + 1);
    if (open < 0)
        return QString();
    const int close = str.indexOf(QLatin1Char('\''), open + 1);
    if (close < 0)
        return QString();
    return str.mid(open + 1, close - open - 1);
}

} // namespace

namespace ZUI {

QString ParseStr(QString str, ZQX::RECT* dest, ZQX::RECT* source, ZQX::RECT* corner)
{
    // Spaces inside a file name go as well: 'my pic.png' becomes mypic.png.
    str.remove(QLatin1Char(' '));
    const QString file = QuotedValue(str, QStringLiteral("file="));
    const ZQX::RECT rcSource = StrToRect(QuotedValue(str, QStringLiteral("source=")));
    const ZQX::RECT rcDest = StrToRect(QuotedValue(str, QStringLiteral("dest=")));
    const ZQX::RECT rcCorner = StrToRect(QuotedValue(str, QStringLiteral("corner=")));
    if (dest)
        *dest = rcDest;
    if (source)
        *source = rcSource;
    if (corner)
        *corner = rcCorner;
    return file.isEmpty() ? str : file;
}

ZQX::RECT StrToRect(const QString& text)
{
    const int c1 = text.indexOf(QLatin1Char(','));
    if (c1 < 0)
        return ZQX::RECT();
    const int c2 = text.indexOf(QLatin1Char(','), c1 + 1);
    if (c2 < 0)
        return ZQX::RECT();
    const int c3 = text.indexOf(QLatin1Char(','), c2 + 1);
    if (c3 < 0)
        return ZQX::RECT();
    // A fourth comma is optional and ends the last number, so "1,2,3,4,5" gives 1, 2, 3, 4.
    // Without it, number() reads to the end of the text.
    const int c4 = text.indexOf(QLatin1Char(','), c3 + 1);
    auto number = [&](int from, int to) { return text.mid(from, to < 0 ? -1 : to - from).toInt(); };
    return ZQX::RECT(number(0, c1), number(c1 + 1, c2), number(c2 + 1, c3), number(c3 + 1, c4));
}

QVector<QRect> GetRects(QRect rect, ZQX::RECT corner)
{
    // For a 30 x 30 rect at the origin with corners of 5, the columns are 0-4, 5-24 and 25-30, the
    // rows 0-4, 5-24 and 25-29. A left corner of 0 gives 0 to -1, an empty column.
    const int xs[3][2] = {{rect.left(), rect.left() + corner.left - 1},
                          {rect.left() + corner.left, rect.right() - corner.right},
                          {rect.right() - corner.right + 1, rect.right() + 1}};
    const int ys[3][2] = {{rect.top(), rect.top() + corner.top - 1},
                          {rect.top() + corner.top, rect.bottom() - corner.bottom},
                          {rect.bottom() - corner.bottom + 1, rect.bottom()}};
    QVector<QRect> rects;
    rects.reserve(9);
    for (const auto& y : ys) {
        for (const auto& x : xs)
            rects.append(QRect(QPoint(x[0], y[0]), QPoint(x[1], y[1])));
    }
    return rects;
}

void DrawImgWithCorner(QPainter& painter, QRect dest, QImage* image, ZQX::RECT corner)
{
    if (!image || image->isNull())
        return;
    const QVector<QRect> from = GetRects(image->rect(), corner);
    const QVector<QRect> to = GetRects(dest, corner);
    for (int i = 0; i < 9; ++i) {
        const QRect& t = to[i];
        // Empty slices come from zero corners or from a target smaller than its corners. They must
        // not reach copy(), since QImage copies the whole image when given a null rectangle.
        if (t.width() <= 0 || t.height() <= 0 || from[i].width() <= 0 || from[i].height() <= 0)
            continue;
        const QImage piece = image->copy(from[i]);
        // drawImage scales the piece to the target. Corner slices have equal sizes on both sides,
        // so only edges and centre stretch.
        painter.drawImage(QRectF(t.left(), t.top(), t.right() - t.left() + 1, t.bottom() - t.top() + 1), piece);
    }
}

QWidget* GetMainWindow(const QString& className)
{
    // Kept in a variable so that constData() stays valid throughout the loop.
    const QByteArray name = className.toLatin1();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits(name.constData()))
            return w;
    }
    return nullptr;
}

void SetWidgetBackColor(QWidget& widget, QColor colour)
{
    // Without this a child widget does not paint its Window brush, and the colour would not show.
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(colour));
    widget.setPalette(palette);
}

void SetShadowEffect(QWidget* widget, unsigned colour)
{
    if (!widget)
        return;
    auto* effect = new QGraphicsDropShadowEffect(widget);
    effect->setOffset(0, 0);
    effect->setBlurRadius(20);
    // Read as 0xRRGGBB with the top byte ignored: 0x112233 gives 17, 34, 51.
    effect->setColor(QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    widget->setGraphicsEffect(effect);
}

void SetToolTipColours(QColor back, QColor text)
{
    // Starting from the current palette keeps the roles that are not set here.
    QPalette palette = QToolTip::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, back);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    QToolTip::setPalette(palette);
}

void MakeFloatingWindow(QWidget& widget, Qt::WindowFlags extra)
{
    // Existing flags are kept. Qt hides a visible widget when its flags change, so it has to be
    // shown after this call.
    widget.setWindowFlags(widget.windowFlags() | extra | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus);
    widget.setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget.setAttribute(Qt::WA_TranslucentBackground, true);
    QPalette palette = widget.palette();
    palette.setBrush(QPalette::Window, QBrush(Qt::transparent));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

void ClearSubWidgets(QWidget& widget)
{
    const QList<QWidget*> children = widget.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->setParent(nullptr);
        delete child;
    }
}

bool AIsChildOfB(QObject* a, QObject* b, bool recursive)
{
    if (!a || !b)
        return false;
    if (!recursive)
        return a->parent() == b;
    // Starts at the parent, so an object does not count as its own child.
    for (QObject* p = a->parent(); p; p = p->parent()) {
        if (p == b)
            return true;
    }
    return false;
}

bool IsPaintedOver(QWidget* a, QWidget* b)
{
    QWidget* common = a ? a->parentWidget() : nullptr;
    // Climbs to the nearest ancestor of a that also contains b; with b null or in another window
    // none is found and the result is false.
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    if (!common || a->isAncestorOf(b))
        return false;
    // Climbs from x to the direct child of common that contains it, as only siblings can be
    // compared by stacking.
    const auto branch = [common](QWidget* x) {
        while (x->parentWidget() != common)
            x = x->parentWidget();
        return x;
    };
    const QObjectList& order = common->children();
    // children() is in stacking order, later ones on top. With a under child 1 and b under child
    // 0, 1 > 0 gives true.
    return order.indexOf(branch(a)) > order.indexOf(branch(b));
}

QWidget* FindChild(QWidget* widget, const QString& name, bool recursive)
{
    if (!widget)
        return nullptr;
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // This level is checked before any descent, so a direct child wins over a deeper widget of the
    // same name. The widget passed in is not tested itself.
    for (QWidget* child : children) {
        if (child->objectName() == name)
            return child;
    }
    if (recursive) {
        for (QWidget* child : children) {
            if (QWidget* found = FindChild(child, name, true))
                return found;
        }
    }
    return FindChild(widget->layout(), name, recursive);
}

QWidget* FindChild(QLayout* layout, const QString& name, bool recursive)
{
    if (!layout)
        return nullptr;
    // Spacers are neither widget nor layout and fall through both branches.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (w->objectName() == name)
                return w;
            if (recursive) {
                if (QWidget* found = FindChild(w, name, true))
                    return found;
            }
        } else if (recursive && item->layout()) {
            if (QWidget* found = FindChild(item->layout(), name, true))
                return found;
        }
    }
    return nullptr;
}

void ClearLayout(QLayout* layout)
{
    if (!layout)
        return;
    // takeAt hands over the item, which therefore has to be deleted here. A nested layout is its
    // own item, so the delete below frees it after its contents.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->setParent(nullptr);
            delete w;
        } else if (QLayout* inner = item->layout()) {
            ClearLayout(inner);
        }
        delete item;
    }
}

QString FileSizeToString(long long bytes)
{
    // arg() fills the lowest-numbered marker present, so a lone %2 takes the first argument. 1023
    // stays in bytes, 1536 becomes 1.50 in K, and sizes from 1024 * 1024 up use M, however large.
    if (bytes < 1024)
        return ZTextConvert::Text(QStringLiteral("%2B")).arg(bytes);
    if (bytes < 1024 * 1024)
        return ZTextConvert::Text(QStringLiteral("%2K")).arg(bytes / 1024.0, 0, 'f', 2);
    return ZTextConvert::Text(QStringLiteral("%2M")).arg(bytes / (1024.0 * 1024.0), 0, 'f', 2);
}

} // namespace ZUI
