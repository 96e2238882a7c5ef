#include "engine/tween/sequence.h"

#include "engine/tween/tween_core.h"
#include "engine/tween/tween_log.h"

namespace engine {
namespace {

void AddTo(TweenId id, SequenceElement::Op op, const Tween* child, double time, std::function<void()> fn) {
    TweenCore* core = TweenAccess::Core();
    TweenRecord* s = core ? core->Find(id) : nullptr;
    if (!s || !s->isSequence) return;  // an inactive sequence takes nothing, like every call on a dead handle
    core->Add(*s, op, child, time, std::move(fn));
}

}  // namespace

Sequence& Sequence::Append(const Tween& t) {
    AddTo(id_, SequenceElement::Op::Append, &t, 0, nullptr);
    return *this;
}

Sequence& Sequence::Join(const Tween& t) {
    AddTo(id_, SequenceElement::Op::Join, &t, 0, nullptr);
    return *this;
}

Sequence& Sequence::Insert(float atTime, const Tween& t) {
    AddTo(id_, SequenceElement::Op::Insert, &t, atTime, nullptr);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    AddTo(id_, SequenceElement::Op::Interval, nullptr, seconds, nullptr);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    AddTo(id_, SequenceElement::Op::Callback, nullptr, 0, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    AddTo(id_, SequenceElement::Op::InsertCallback, nullptr, atTime, std::move(fn));
    return *this;
}

Sequence tween::NewSequence() {
    TweenCore* core = TweenAccess::Core();
    if (!core) {
        TweenLog::Error("tween: no tween system is running; the sequence was not made");
        return {};
    }
    return core->CreateSequence();
}

}  // namespace engine
