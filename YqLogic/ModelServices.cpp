#include "ModelServices.h"

namespace {

// Set while the libraries load, read on the GUI thread afterwards.
ModelServices::PicLoaderSource g_picLoaderSource = nullptr;

} // namespace

void ModelServices::setPicLoaderSource(PicLoaderSource source)
{
    g_picLoaderSource = source;
}

RecordPicLoader* ModelServices::picLoader()
{
    return g_picLoaderSource != nullptr ? g_picLoaderSource() : nullptr;
}
