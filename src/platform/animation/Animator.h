#pragma once
// Animator: plays named states per layer and keeps the bool and trigger parameters that the
// game sets. States advance in scaled time while the animator is enabled.
#include <map>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

namespace engine {

class Animator : public Component {
public:
    struct LayerState {
        std::string state;
        float time = 0.0f;  // seconds into the state
        float normalizedStart = 0.0f;
    };

    // Plays `state` on `layer` from `normalizedTime` (0..1 of the state's length).
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);
    const std::string& CurrentState(int layer = 0) const;
    float StateTime(int layer = 0) const;
    float StartNormalizedTime(int layer = 0) const;

    void SetBool(const std::string& name, bool value) { m_bools[name] = value; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { m_triggers[name] = true; }
    void ResetTrigger(const std::string& name) { m_triggers[name] = false; }
    bool IsTriggerSet(const std::string& name) const;

    void Update() override;
    static void Reflect(Reflector<Animator>& r);

private:
    LayerState& Layer(int layer);
    std::vector<LayerState> m_layers;
    std::map<std::string, bool> m_bools;
    std::map<std::string, bool> m_triggers;
    std::string m_defaultState;
};

}  // namespace engine
