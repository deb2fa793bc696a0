#pragma once
// ParticleSystem: a burst of particles (confetti, dust) simulated on the CPU, in scaled time
// or, when asked, in unscaled time so an effect keeps its pace through slow motion.
#include <algorithm>
#include <glm/glm.hpp>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/math/Color.h"
#include "platform/object/Component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        Color color;
        float age;
        float lifetime;
    };

    void Play();
    void Stop() { m_particles.clear(); }
    bool IsPlaying() const { return !m_particles.empty(); }
    void SetUseUnscaledTime(bool unscaled) { m_useUnscaledTime = unscaled; }
    bool UsesUnscaledTime() const { return m_useUnscaledTime; }
    const std::vector<Particle>& Particles() const { return m_particles; }

    // Room for a burst from the start: bursts come mid-race (the photo finish).
    void Awake() override { m_particles.reserve(static_cast<size_t>(std::max(m_burstCount, 0))); }
    void Update() override;
    static void Reflect(Reflector<ParticleSystem>& r);

private:
    int m_burstCount = 80;
    float m_speed = 9.0f;
    float m_spreadDegrees = 35.0f;
    float m_lifetime = 2.5f;
    float m_gravity = 9.81f;
    std::vector<Color> m_colors{{1, 0.3f, 0.3f, 1}, {0.3f, 0.6f, 1, 1}, {1, 0.85f, 0.2f, 1}, {0.4f, 0.9f, 0.5f, 1}};
    bool m_useUnscaledTime = false;
    std::vector<Particle> m_particles;
};

}  // namespace engine
