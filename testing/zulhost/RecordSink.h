// The host's record callback of a record search: copies the result and
// frees it with free(), as the receiver owns it.
#pragma once

#include <qd/QdRecords.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace zul_host {

class RecordSink {
public:
    struct Result {
        __tagQdRecordParam list{};
        std::vector<__tagQdRecordElementParam> elements;
    };

    explicit RecordSink(int answer = 0) : m_answer(answer) {}

    static int Callback(__tagQdRecordParam* records, void* user)
    {
        auto* self = static_cast<RecordSink*>(user);
        Result result;
        if (records != nullptr) {
            result.list = *records;
            if (records->elements != nullptr && records->count > 0)
                result.elements.assign(records->elements, records->elements + records->count);
            std::free(records->elements);
            std::free(records);
        }
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_results.push_back(std::move(result));
        return self->m_answer;
    }

    std::vector<Result> Results()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }

private:
    int m_answer;
    std::mutex m_mutex;
    std::vector<Result> m_results;
};

}  // namespace zul_host
