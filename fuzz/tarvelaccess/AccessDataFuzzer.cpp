// Arbitrary bytes into an engine's reassembly, with the real dispatcher and
// answer handlers behind it. The first byte sets the size of the reads the
// rest is cut into; pending requests of every answered kind wait for
// sequence numbers 2 to 9, so the handlers get past their look-up.
#include "KeyManage.h"
#include "TarvelImplment.h"

#include <Logsmith/Logsmith.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace netaccess_tarvel;

namespace {

int ResultCallback(__tagQdDeviceOperResult, __tagQdCallbackData*, void*)
{
    return 0;
}

int RecordCallback(__tagQdRecordParam* records, void*)
{
    if (records != nullptr) {
        std::free(records->elements);
        std::free(records);
    }
    return 0;
}

int EventCallback(__tagQdEventInfo*, int, int, void*)
{
    return 0;
}

TarvelImplment* Engine()
{
    static TarvelImplment* engine = [] {
        Logsmith::SetCaptureHook([](int, const std::string&, const std::string&) {});
        TarvelImplment::TarvelImplmentInit();
        return new TarvelImplment();
    }();
    return engine;
}

void Prime(TarvelImplment* engine)
{
    const int kinds[] = {OPERATOR_GETSERVERINFO, OPERATOR_GETALLDEVICELIST, OPERATOR_GETUSERINFO,
                         OPERATOR_GETCHANNELRIGHTS, OPERATOR_GETVIEWGROUPS, OPERATOR_GETVIEWGROUPDATA,
                         OPERATOR_GETEMAPINFO, OPERATOR_SEARCHRECORD};
    unsigned int seq = 2;
    for (int kind : kinds) {
        __TagMessgeParm record;
        record.kind = kind;
        record.reqtype = kind;
        record.cbfun = kind == OPERATOR_SEARCHRECORD ? reinterpret_cast<void*>(&RecordCallback)
                                                     : reinterpret_cast<void*>(&ResultCallback);
        engine->DelMsg(seq);
        engine->InsertMsg(seq++, record);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TarvelImplment* engine = Engine();
    engine->SetEventCallback(EventCallback, nullptr);
    Prime(engine);
    engine->ResetReceive();
    size_t read = static_cast<size_t>(data[0]) * 64 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t rest = size - 1;
    while (rest > 0) {
        size_t n = rest < read ? rest : read;
        engine->DealWithData(bytes, static_cast<int>(n));
        bytes += n;
        rest -= n;
    }
    return 0;
}
