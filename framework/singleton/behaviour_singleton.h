#pragma once
// A scene component of which one instance is reachable by type from anywhere.
//
// The first live instance to be created keeps the registration; any later one of the same
// type removes itself (its component only; its object stays). A registration reads as empty
// once its component is destroyed, so a singleton of an earlier scene or an earlier engine is
// never handed out. Subclasses that override OnCreate or OnDestroy call the base step first.
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace Kobu {

template <class T>
class BehaviourSingleton : public engine::Component {
public:
    // The registered component, or null.
    static T* Instance() { return instance_.get(); }

protected:
    static void SetInstance(T* value) {
        if (!value) {
            instance_.Reset();
            return;
        }
        if (!instance_) {
            instance_.Reset(value);
            return;
        }
        if (instance_.get() != value) engine::Destroy(static_cast<engine::Component*>(value));
    }

    void OnCreate() override { SetInstance(dynamic_cast<T*>(this)); }

    void OnDestroy() override {
        // A destroyed duplicate leaves the first instance registered.
        if (instance_.get() == dynamic_cast<T*>(this)) instance_.Reset();
    }

private:
    static inline engine::Handle<T> instance_;
};

}  // namespace Kobu
