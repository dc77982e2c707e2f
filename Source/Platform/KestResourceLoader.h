#pragma once

// Reads the embedded raw-data resources by name. Every resource is a Qt resource
// under ":/kest/" with the exact resource name as its alias, for example the name
// "grid_filter_png" is read from ":/kest/grid_filter_png".

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

// A resource that is missing or cannot be used; the message names the resource.
class EResourceError : public std::runtime_error
{
public:
    EResourceError(const QString &ResourceName, const QString &Message);

    const QString &ResourceName() const { return FResourceName; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    QString FResourceName;
};

// The Qt resource path of a resource name (":/kest/" + Name).
QString ResourcePath(const QString &Name);

bool ResourceExists(const QString &Name);

// The raw bytes; throws EResourceError "Resource \"<name>\" not found" when missing.
QByteArray LoadResourceData(const QString &Name);

// Decodes image bytes (PNG and the other formats Qt reads) into a Format_ARGB32
// image. Throws EResourceError "Resource \"<name>\" is not a decodable image" for
// bytes that do not decode; never answers a null image.
QImage LoadImageFromData(const QString &Name, const QByteArray &Bytes);

// LoadResourceData followed by LoadImageFromData.
QImage LoadResourceImage(const QString &Name);
