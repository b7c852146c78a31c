/*
 * Forwards a component's services to its GameObject or to the Runtime. Messages go to the object,
 * while timed calls and routines go to the Runtime with this component as their owner, so no
 * schedule is kept here. By-name calls look the name up in the table returned by Methods.
 * transform and GetName also work before GameObject::Attach has set gameObject_; tag and the
 * message methods need it set.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::GetName() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

// One shared empty table serves every class that does not override this, and CallMethod then
// returns false.
const MethodTable& Component::Methods() const {
    static const MethodTable empty;
    return empty;
}

bool Component::CallMethod(std::string_view name, const MessageArg& arg) {
    if (const MethodFn* fn = Methods().Find(name)) {
        (*fn)(this, arg);
        return true;
    }
    return false;
}

void Component::SendMessage(std::string_view method, const MessageArg& arg) const {
    gameObject_->SendMessage(method, arg);
}
void Component::SendMessageUpwards(std::string_view method, const MessageArg& arg) const {
    gameObject_->SendMessageUpwards(method, arg);
}
void Component::BroadcastMessage(std::string_view method, const MessageArg& arg) const {
    gameObject_->BroadcastMessage(method, arg);
}

void Component::Invoke(std::string_view method, float delay) { Runtime::Get().Invoke(this, method, delay, 0); }
void Component::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
    // Invoke passes a rate of 0 for a single call, so a zero or negative rate is turned into that
    // same request.
    if (repeatRate <= 0) {
        Log::Warning("InvokeRepeating of {} needs a repeat rate above 0; calling it once", method);
        repeatRate = 0;
    }
    Runtime::Get().Invoke(this, method, delay, repeatRate);
}
void Component::CancelInvoke(std::string_view method) { Runtime::Get().CancelInvoke(this, method, false); }
void Component::CancelInvoke() { Runtime::Get().CancelInvoke(this, "", true); }
bool Component::IsInvoking(std::string_view method) const { return Runtime::Get().IsInvoking(this, method, false); }
bool Component::IsInvoking() const { return Runtime::Get().IsInvoking(this, "", true); }

CoroutineHandle Component::StartCoroutine(Coroutine routine) {
    return Runtime::Get().StartCoroutine(this, std::move(routine));
}
void Component::StopCoroutine(CoroutineHandle& handle) {
    if (handle.id) Runtime::Get().StopCoroutine(handle.id);
    // Cleared even if the routine had already ended, so stopping the same handle twice does
    // nothing the second time.
    handle = {};
}
void Component::StopAllCoroutines() { Runtime::Get().StopCoroutines(this); }

void Behaviour::SetEnabled(bool on) {
    // The runtime hears only of real changes. Before attachment just the flag is stored.
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_) Runtime::Get().OnEnabledChanged(this);
}

// Numbers count up from 0, one for each type on its first TypeQuery, so they can index
// ComponentClass::casts directly. The third type asked for gets 2, and LearnCast then grows the
// list to at least 3 entries.
int detail::NextTypeQuery() {
    static int next = 0;
    return next++;
}

void ReportBadMessageArgument(const char* method) {
    Log::Warning("The by-name method {} got an argument of a type it cannot take; not called", method);
}

} // namespace engine
