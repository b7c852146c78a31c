/*
 * Stores a material's colours, numbers and textures as small name-value lists searched from front
 * to back, plus a list of the keywords that are on. Setters overwrite the entry of that name or
 * append one, so a name occurs once per list; getters fall back to a fixed default when nothing is
 * found. Setters also raise version_, and each object draws its id_ from one shared counter, so a
 * cache can use the pair to tell whether the properties it read are still current.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
// Atomic, so materials made on several threads still get different ids. Counting starts at 1.
std::atomic<uint64_t> nextMaterialId{1};

bool IsStandardProperty(std::string_view p) {
    return p == "_Color" || p == "_EmissionColor" || p == "_MainTex";
}
} // namespace

// Both standard colours exist from the start, so GetColor finds white and black here before anyone
// sets them.
Material::Material(std::string n) : name(std::move(n)), id_(nextMaterialId++) {
    colors_.push_back({"_Color", Color::white()});
    colors_.push_back({"_EmissionColor", Color::black()});
}

Material::Material(std::string n, Color color) : Material(std::move(n)) { SetColor("_Color", color); }

// version_ is not copied: the new object starts again at 1 under a fresh id. Only the texture
// pointers are copied, so both materials share the textures themselves.
Material::Material(const Material& o)
    : name(o.name), transparent(o.transparent), lit(o.lit), doubleSided(o.doubleSided),
      renderQueue(o.renderQueue), colors_(o.colors_), floats_(o.floats_), textures_(o.textures_),
      keywords_(o.keywords_), id_(nextMaterialId++) {}

void Material::SetColor(std::string_view property, Color c) {
    ++version_;
    for (auto& p : colors_)
        if (p.name == property) {
            p.value = c;
            return;
        }
    colors_.push_back({std::string(property), c});
}

Color Material::GetColor(std::string_view property) const {
    for (auto& p : colors_)
        if (p.name == property) return p.value;
    return Color::black();
}

void Material::SetFloat(std::string_view property, float v) {
    ++version_;
    for (auto& p : floats_)
        if (p.name == property) {
            p.value = v;
            return;
        }
    floats_.push_back({std::string(property), v});
}

// A result of 0 can mean unset or set to 0; HasProperty tells the two apart.
float Material::GetFloat(std::string_view property) const {
    for (auto& p : floats_)
        if (p.name == property) return p.value;
    return 0.0f;
}

bool Material::HasProperty(std::string_view property) const {
    // "_MainTex" has no entry until something sets it, so the standard names are answered without
    // a search.
    if (IsStandardProperty(property)) return true;
    auto named = [&](const auto& p) { return p.name == property; };
    return std::any_of(colors_.begin(), colors_.end(), named) ||
           std::any_of(floats_.begin(), floats_.end(), named) ||
           std::any_of(textures_.begin(), textures_.end(), named);
}

// version_ rises only when the set of keywords really changes, so repeating the call does not make
// cached data look stale.
void Material::EnableKeyword(std::string_view keyword) {
    if (IsKeywordEnabled(keyword)) return;
    ++version_;
    keywords_.emplace_back(keyword);
}

// Erasing one entry is enough because EnableKeyword never stores a keyword twice.
void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end()) return;
    ++version_;
    keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

Material::TextureProp* Material::FindTexture(std::string_view property) {
    for (auto& t : textures_)
        if (t.name == property) return &t;
    return nullptr;
}

const Material::TextureProp* Material::FindTexture(std::string_view property) const {
    for (auto& t : textures_)
        if (t.name == property) return &t;
    return nullptr;
}

// Finds or appends the entry, so an offset or scale can be set before the texture. The reference
// points into textures_ and holds only until the next append.
Material::TextureProp& Material::TextureSlot(std::string_view property) {
    if (auto t = FindTexture(property)) return *t;
    textures_.push_back({std::string(property), nullptr});
    return textures_.back();
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    ++version_;
    TextureSlot(property).texture = std::move(texture);
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto t = FindTexture(property);
    return t ? t->texture : nullptr;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    ++version_;
    TextureSlot(property).offset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    auto t = FindTexture(property);
    return t ? t->offset : Vector2{0, 0};
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    ++version_;
    TextureSlot(property).scale = scale;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    auto t = FindTexture(property);
    return t ? t->scale : Vector2{1, 1};
}

Color Material::effectiveEmission() const {
    return IsKeywordEnabled("_EMISSION") ? GetColor("_EmissionColor") : Color::black();
}

std::shared_ptr<Material> Material::CreateInstance() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

} // namespace engine
