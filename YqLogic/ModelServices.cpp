/*
 * Keeps three function pointers and forwards each request for a loader, icon or picture to the
 * matching one. Until a source is set, the answer is null or an empty image.
 */
#include "ModelServices.h"

namespace {

// Set while the libraries load, read on the GUI thread afterwards.
ModelServices::PicLoaderSource g_picLoaderSource = nullptr;
// Plain variables without a lock, which is why setting has to be over before reading starts.
ModelServices::IconSource g_iconSource = nullptr;
ModelServices::PixmapSource g_pixmapSource = nullptr;

} // namespace

void ModelServices::setPicLoaderSource(PicLoaderSource source)
{
    g_picLoaderSource = source;
}

RecordPicLoader* ModelServices::picLoader()
{
    return g_picLoaderSource != nullptr ? g_picLoaderSource() : nullptr;
}

void ModelServices::setIconSource(IconSource source)
{
    g_iconSource = source;
}

QIcon ModelServices::icon(const QString& dir, const QString& file)
{
    return g_iconSource != nullptr ? g_iconSource(dir, file) : QIcon();
}

void ModelServices::setPixmapSource(PixmapSource source)
{
    g_pixmapSource = source;
}

QPixmap ModelServices::pixmap(const QString& dir, const QString& file)
{
    return g_pixmapSource != nullptr ? g_pixmapSource(dir, file) : QPixmap();
}
