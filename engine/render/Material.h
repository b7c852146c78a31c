#pragma once
// Materials: a shading model with named properties, as the usual engines expose them.
//
// The standard lit shading reads these properties:
//   "_Color"          base colour (alpha is the opacity of a transparent material)
//   "_EmissionColor"  added light, only while the keyword "_EMISSION" is on
//   "_MainTex"        base texture, with its offset and scale
// Other names may be set and read back; the shading ignores them.
//
// Ownership: materials are shared through std::shared_ptr. A renderer's
// sharedMaterial() is the asset itself (changing it changes every renderer that
// uses it); material() gives the renderer its own copy on first use.

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Material {
public:
    explicit Material(std::string name = "Material");
    Material(std::string name, Color color);
    /// a copy with its own identity (the properties, keywords and flags carried over)
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    std::string name;

    /// drawn after the opaque geometry, blended by the base colour's alpha, no depth writes
    bool transparent = false;
    /// lit by the scene's lights (false: base colour + emission as they stand)
    bool lit = true;
    /// both faces drawn
    bool doubleSided = false;
    /// larger numbers draw later among materials of the same kind
    int renderQueue = 0;

    // colours
    void SetColor(std::string_view property, Color c);
    /// black for a property that was never set and has no standard default
    Color GetColor(std::string_view property) const;
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }

    // numbers
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;

    /// true for the standard properties and for any property set on this material
    bool HasProperty(std::string_view property) const;

    // keywords
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    // textures
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);
    Vector2 GetTextureScale(std::string_view property) const;
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }

    /// the emission that the shading adds: "_EmissionColor" with "_EMISSION" on, else black
    Color effectiveEmission() const;

    /// unique per material object, for batching and caches
    uint64_t id() const { return id_; }
    /// grows with every change
    uint64_t version() const { return version_; }

    /// the copy a renderer makes for itself: same properties, name + " (Instance)"
    std::shared_ptr<Material> CreateInstance() const;

private:
    struct ColorProp {
        std::string name;
        Color value;
    };
    struct FloatProp {
        std::string name;
        float value;
    };
    struct TextureProp {
        std::string name;
        std::shared_ptr<Texture2D> texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };
    TextureProp* FindTexture(std::string_view property);
    const TextureProp* FindTexture(std::string_view property) const;
    TextureProp& TextureSlot(std::string_view property);

    std::vector<ColorProp> colors_;
    std::vector<FloatProp> floats_;
    std::vector<TextureProp> textures_;
    std::vector<std::string> keywords_;
    uint64_t id_;
    uint64_t version_ = 1;
};

} // namespace engine
