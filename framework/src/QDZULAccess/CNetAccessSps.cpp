// The SPS routine the channel carries is the shared one.
#include "CNetAccess.h"

#include "H264SeqParameterSet.h"

namespace netaccess_zul {

unsigned CNetAccess::u(unsigned bits, const unsigned char* data, unsigned length, unsigned& startBit)
{
    return h264_u(bits, data, length, startBit);
}

unsigned CNetAccess::Ue(const unsigned char* data, unsigned length, unsigned& startBit)
{
    return h264_Ue(data, length, startBit);
}

int CNetAccess::Se(const unsigned char* data, unsigned length, unsigned& startBit)
{
    return h264_Se(data, length, startBit);
}

bool CNetAccess::h264_decode_seq_parameter_set(char* data, unsigned length, int& width, int& height)
{
    return ::h264_decode_seq_parameter_set(data, length, width, height);
}

}  // namespace netaccess_zul
