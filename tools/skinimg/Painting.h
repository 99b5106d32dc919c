// Drawing helpers shared by the picture painters of skinimg.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <functional>

// A solid pen with round caps and joins, as every glyph is drawn.
QPen RoundPen(const QColor& c, qreal width = 2.0);

// A transparent w x h picture painted antialiased by `paint`.
QImage Canvas(int w, int h, const std::function<void(QPainter&)>& paint);

// Saves a PNG file, making its folder first.
bool SavePng(const QImage& img, const QString& path);
