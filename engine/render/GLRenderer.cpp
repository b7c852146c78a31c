#include "engine/render/GLRenderer.h"

#include "engine/core/Log.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

// ---- shaders ------------------------------------------------------------------

// The lit shader is built in variants (see LitKey): a software rasteriser runs both
// sides of a branch and every loop to its bound, so what a material does not use is
// left out of its program rather than switched off by a uniform.
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aColor;
#ifndef BATCHED
layout(location = 4) in mat4 aModel;
#endif
#ifdef TEXTURED
layout(location = 2) in vec2 aUv;
uniform vec4 uUvST;
out vec2 vUv;
#endif
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
#ifdef BATCHED
    // batched vertices arrive in world space
    vec4 w = vec4(aPos, 1.0);
#else
    vec4 w = aModel * vec4(aPos, 1.0);
#endif
    vWorld = w.xyz;
#ifdef TEXTURED
    vUv = aUv * uUvST.xy + uUvST.zw;
#endif
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// fog and lighting shared by the lit and the effect shaders
// FOG_MODE: 0 none, 1 linear, 2 exponential, 3 exponential squared; a program built
// without it reads the mode from a uniform
const char* kFogFS = R"(
uniform vec3 uEye;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
#ifndef FOG_MODE
uniform int uFogMode;
#define FOG_MODE uFogMode
#endif
float FogFactor(vec3 world) {
    if (FOG_MODE == 0) return 0.0;
    float d = length(world - uEye);
    if (FOG_MODE == 1) {
        float span = uFogParams.y - uFogParams.x;
        return span <= 1e-6 ? (d >= uFogParams.y ? 1.0 : 0.0) : clamp((d - uFogParams.x) / span, 0.0, 1.0);
    }
    if (FOG_MODE == 2) return 1.0 - exp(-uFogParams.z * d);
    if (FOG_MODE == 3) { float x = uFogParams.z * d; return 1.0 - exp(-x * x); }
    return 0.0;
}
)";

const char* kLitFS = R"(
in vec3 vWorld;
in vec4 vColor;
out vec4 fragColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
#ifdef LIT
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
#endif
#ifdef POINT_LIGHTS
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
#endif
void main() {
#ifdef TEXTURED
    vec4 base = texture(uTex, vUv) * uColor * vColor;
#else
    vec4 base = uColor * vColor;
#endif
    vec3 c = base.rgb;
#ifdef LIT
    // the triangle's own plane, turned toward the viewer: faceted shading
    vec3 n = -normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    // a sky-to-ground tint of the ambient light keeps unlit faces readable
    vec3 light = uAmbient * (0.85 + 0.15 * n.y);
    light += uSunColor * max(dot(n, -uSunDir), 0.0);
#ifdef POINT_LIGHTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i] - vWorld;
        float dist = length(d);
        float att = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
        light += uPointColor[i] * att * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
#endif
    c = base.rgb * light;
#endif
    c += uEmission;
    c = mix(c, uFogColor, FogFactor(vWorld));
    fragColor = vec4(c, base.a);
}
)";

const char* kWorldVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kWorldFS = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uAdditive;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    float f = FogFactor(vWorld);
    // additive light fades out in fog instead of turning fog-coloured
    if (uAdditive == 1) c.rgb *= (1.0 - f); else c.rgb = mix(c.rgb, uFogColor, f);
    fragColor = c;
}
)";

const char* kOverlayVS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kOverlayFS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

GLuint Compile(GLenum type, const std::string& src, bool& ok) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint status = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &status);
    if (!status) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Shader did not compile: {}", log);
        ok = false;
    }
    return s;
}

GLuint Link(const std::string& vs, const std::string& fs, bool& ok) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, ok), f = Compile(GL_FRAGMENT_SHADER, fs, ok);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint status = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &status);
    if (!status) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("Shader program did not link: {}", log);
        ok = false;
    }
    return p;
}

struct Program {
    GLuint id = 0;
    // keyed by the literal's address: a name spelt in two places is only looked up twice
    std::unordered_map<const char*, GLint> locations;
    // the view whose camera, fog and lights the program's uniforms hold
    uint64_t view = 0;
    GLint operator[](const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
};

// What batching keeps of a mesh between frames.
//
// Its vertices merged wherever position and colour agree: shading is flat, from each
// triangle's own plane, so without a texture the texture coordinates are all that keeps
// a vertex apart from its neighbours; merged, an untextured mesh hands the vertex stage
// a half or a third of the vertices.
//
// The plane of each triangle in the mesh's own space (normal, offset): whether a
// triangle faces the eye is then one dot product with the eye brought into that space.
struct MeshCache {
    uint64_t version = 0;
    uint64_t lastUsed = 0;
    // the mesh's vertex that each merged vertex stands for
    std::vector<uint32_t> source;
    std::vector<uint32_t> triangles;
    std::vector<glm::vec4> planes;
};

void BuildMeshCache(const Mesh& m, MeshCache& out) {
    using Key = VertexKey<7>;
    using Hash = VertexKeyHash<7>;
    bool colors = m.colors.size() == m.vertices.size();
    std::unordered_map<Key, uint32_t, Hash> seen;
    std::vector<uint32_t> remap(m.vertices.size());
    out.source.clear();
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& p = m.vertices[i];
        Color c = colors ? m.colors[i] : Color::white();
        // +0.0f folds -0 into 0
        Key k{{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, c.r, c.g, c.b, c.a}};
        auto [it, fresh] = seen.emplace(k, static_cast<uint32_t>(out.source.size()));
        if (fresh) out.source.push_back(static_cast<uint32_t>(i));
        remap[i] = it->second;
    }
    out.triangles.resize(m.triangles.size());
    for (size_t i = 0; i < m.triangles.size(); ++i) out.triangles[i] = remap[m.triangles[i]];
    out.planes.resize(m.triangles.size() / 3);
    for (size_t t = 0; t < out.planes.size(); ++t) {
        glm::vec3 a = m.vertices[m.triangles[3 * t]].glm(), b = m.vertices[m.triangles[3 * t + 1]].glm(),
                  c = m.vertices[m.triangles[3 * t + 2]].glm();
        glm::vec3 n = glm::cross(b - a, c - a);
        out.planes[t] = glm::vec4(n, glm::dot(n, a));
    }
    out.version = m.version();
}

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
};

// what a variant of the lit program contains; the fog mode sits above these bits
constexpr unsigned kTextured = 1, kLit = 2, kPointLights = 4, kBatched = 8;
constexpr unsigned kFogShift = 4;

int FogModeOf(const FrameLighting& L) {
    return !L.fog ? 0 : (L.fogMode == FogMode::Linear ? 1 : (L.fogMode == FogMode::Exponential ? 2 : 3));
}

// An allocator whose value-initialisation does nothing, for buffers that are resized
// and then filled: a plain vector would clear the new elements first.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// whether a model matrix mirrors what it draws, turning its triangles' winding round
bool Mirrors(const glm::mat4& model) { return glm::determinant(glm::mat3(model)) < 0; }

// frames an unused mesh or texture stays on the GPU before it is let go
constexpr uint64_t kEvictAfterFrames = 120;

} // namespace

struct GLRenderer::Impl {
    bool ok = true;
    Program world, overlay;
    std::unordered_map<unsigned, Program> litPrograms;
    GLuint boundProgram = 0;
    // the view being drawn: what a lit program takes over when first bound in it
    uint64_t viewSerial = 0;
    glm::mat4 viewProj{1.0f};
    const FrameLighting* viewLighting = nullptr;
    Vector3 viewEye;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::unordered_map<uint64_t, MeshCache> meshCaches;
    GLuint instanceVbo = 0;
    GLuint dynVao = 0, dynVbo = 0;
    // Batched geometry goes through a ring of buffers, each rewritten in place when its
    // turn comes round: fresh storage for megabytes every frame costs the driver page
    // faults, and rewriting a buffer that a draw still reads would make it wait.
    static constexpr int kBatchRing = 6;
    struct BatchBuffers {
        GLuint vao = 0, vbo = 0, ebo = 0;
        size_t vboBytes = 0, eboBytes = 0;
    };
    BatchBuffers batchRing[kBatchRing];
    int batchSlot = 0;
    // Opaque untextured materials that differ in colour alone share one batched draw,
    // their colours carried by the vertices: the draw can then go near to far across
    // all of them, and the depth test spares the pixels they hide from one another.
    struct BatchGroup {
        const Material* material = nullptr;
        bool tinted = false;
        std::vector<size_t> items;
        size_t first = 0, count = 0;
    };
    std::vector<BatchGroup> batchGroups;
    // per material run: the group drawn where the run stands, or -1
    std::vector<int> runGroups;
    // grown with resize and then written: their new elements are left uninitialised
    std::vector<float, UninitialisedAllocator<float>> batchVerts;
    std::vector<uint32_t, UninitialisedAllocator<uint32_t>> batchIdx;
    GLuint overlayVao = 0, overlayVbo = 0;
    std::vector<OverlayVertex> overlayData;
    GLuint whiteTex = 0;
    // off-screen target of the scaled 3D pass
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboW = 0, fboH = 0;
    uint64_t frameNo = 0;
    Stats stats;
    Frame frame;
    int lastW = 0, lastH = 0;
    std::vector<float> instanceData;
    // the levels of a mip chain being made, each read while the next is written
    std::vector<uint8_t> mipScratch[2];

    Impl() {
        std::string fogHeader = std::string("#version 330 core\n") + kFogFS;
        world.id = Link(kWorldVS, fogHeader + kWorldFS, ok);
        overlay.id = Link(kOverlayVS, kOverlayFS, ok);
        glGenBuffers(1, &instanceVbo);
        glGenVertexArrays(1, &dynVao);
        glGenBuffers(1, &dynVbo);
        SetupVertexLayout(dynVao, dynVbo, 3);
        for (BatchBuffers& b : batchRing) {
            glGenVertexArrays(1, &b.vao);
            glGenBuffers(1, &b.vbo);
            glGenBuffers(1, &b.ebo);
            // world position, uv, colour: the lit shader's locations 0, 2 and 3
            glBindVertexArray(b.vao);
            glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
            const GLsizei stride = kBatchFloats * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
            glBindVertexArray(0);
        }
        glGenVertexArrays(1, &overlayVao);
        glGenBuffers(1, &overlayVbo);
        SetupVertexLayout(overlayVao, overlayVbo, 2);
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (!ok) Log::Error("The renderer could not build its shaders; the screen stays empty");
    }

    // The variants with every feature check all of the lit shader's text at once. They
    // are built once the first frame is out: a software driver takes tens of milliseconds
    // over them, and the first frame rarely draws them.
    bool checkedLit = false;
    void CheckLitVariants() {
        if (checkedLit) return;
        checkedLit = true;
        const bool before = ok;
        LitProgram(kTextured | kLit | kPointLights | (1u << kFogShift));
        LitProgram(kTextured | kLit | kPointLights | kBatched | (1u << kFogShift));
        if (before && !ok) Log::Error("The renderer could not build its shaders; the screen stays empty");
    }

    ~Impl() {
        for (auto& [id, m] : meshes) FreeMesh(m);
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &whiteTex);
        glDeleteBuffers(1, &instanceVbo);
        glDeleteBuffers(1, &dynVbo);
        glDeleteVertexArrays(1, &dynVao);
        for (BatchBuffers& b : batchRing) {
            glDeleteBuffers(1, &b.vbo);
            glDeleteBuffers(1, &b.ebo);
            glDeleteVertexArrays(1, &b.vao);
        }
        glDeleteBuffers(1, &overlayVbo);
        glDeleteVertexArrays(1, &overlayVao);
        FreeTarget();
        for (auto& [key, p] : litPrograms) glDeleteProgram(p.id);
        glDeleteProgram(world.id);
        glDeleteProgram(overlay.id);
    }

    // position (2 or 3 floats), uv, colour: the layout of WorldVertex / OverlayVertex
    static void SetupVertexLayout(GLuint vao, GLuint vbo, int posComponents) {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        GLsizei stride = static_cast<GLsizei>((posComponents + 2 + 4) * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, posComponents, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(posComponents * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((posComponents + 2) * sizeof(float)));
        glBindVertexArray(0);
    }

    static void FreeMesh(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteVertexArrays(1, &m.vao);
    }

    void FreeTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (fboColor) glDeleteTextures(1, &fboColor);
        if (fboDepth) glDeleteRenderbuffers(1, &fboDepth);
        fbo = fboColor = fboDepth = 0;
        fboW = fboH = 0;
    }

    bool EnsureTarget(int w, int h) {
        if (fbo && fboW == w && fboH == h) return true;
        FreeTarget();
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenTextures(1, &fboColor);
        glBindTexture(GL_TEXTURE_2D, fboColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fboColor, 0);
        glGenRenderbuffers(1, &fboDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Warning("The scaled render buffer ({}x{}) is not usable; drawing at full size", w, h);
            FreeTarget();
            return false;
        }
        fboW = w;
        fboH = h;
        return true;
    }

    GpuMesh& Upload(const Mesh& mesh) {
        GpuMesh& g = meshes[mesh.id()];
        g.lastUsed = frameNo;
        if (g.vao && g.version == mesh.version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        g.version = mesh.version();
        size_t n = mesh.vertices.size();
        bool hasColors = mesh.colors.size() == n;
        // interleaved: position 3, normal 3, uv 2, colour 4
        std::vector<float> data(n * 12);
        for (size_t i = 0; i < n; ++i) {
            float* d = &data[i * 12];
            Vector3 p = mesh.vertices[i];
            Vector3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
            Vector2 t = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
            Color c = hasColors ? mesh.colors[i] : Color::white();
            float v[12] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, t.x, t.y, c.r, c.g, c.b, c.a};
            std::memcpy(d, v, sizeof v);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        const GLsizei stride = 12 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(uint32_t)),
                     mesh.triangles.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<GLsizei>(mesh.triangles.size());
        glBindVertexArray(0);
        return g;
    }

    GLuint Texture(const Texture2D* t) {
        if (!t) return whiteTex;
        GpuTexture& g = textures[t->id()];
        g.lastUsed = frameNo;
        if (g.id && g.version == t->version()) return g.id;
        if (!g.id) glGenTextures(1, &g.id);
        g.version = t->version();
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->pixels().data());
        bool linear = t->filterMode == FilterMode::Bilinear;
        // Point sampling reads the top level only. The smaller levels are made here:
        // a software driver's glGenerateMipmap builds and runs a blit shader for every
        // level, tens of milliseconds for a glyph page, where halving on the CPU costs a few.
        int levels = 1;
        if (linear) {
            int w = t->width(), h = t->height();
            const uint8_t* src = t->pixels().data();
            for (int level = 1; w > 1 || h > 1; ++level) {
                std::vector<uint8_t>& dst = mipScratch[level % 2];
                HalveRgba8(src, w, h, dst, w, h);
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst.data());
                src = dst.data();
                levels = level + 1;
            }
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        GLint wrap = t->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return g.id;
    }

    void Evict() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frameNo - it->second.lastUsed > kEvictAfterFrames) {
                FreeMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(meshCaches, [this](const auto& e) { return frameNo - e.second.lastUsed > kEvictAfterFrames; });
        for (auto it = textures.begin(); it != textures.end();) {
            if (frameNo - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    Program& LitProgram(unsigned key) {
        auto [it, fresh] = litPrograms.try_emplace(key);
        if (!fresh) return it->second;
        std::string head = "#version 330 core\n";
        if (key & kTextured) head += "#define TEXTURED\n";
        if (key & kLit) head += "#define LIT\n";
        if (key & kPointLights) head += "#define POINT_LIGHTS\n";
        if (key & kBatched) head += "#define BATCHED\n";
        head += "#define FOG_MODE " + std::to_string(key >> kFogShift) + "\n";
        it->second.id = Link(head + kLitVS, head + kFogFS + kLitFS, ok);
        return it->second;
    }

    void UseProgram(GLuint id) {
        if (boundProgram == id) return;
        glUseProgram(id);
        boundProgram = id;
    }

    // binds the lit variant that draws `m` in the current view and sets its uniforms
    Program& UseLit(const Material& m, bool batched) {
        const FrameLighting& L = *viewLighting;
        bool tex = m.mainTexture() != nullptr;
        unsigned key = (tex ? kTextured : 0) | (m.lit ? kLit : 0) | (batched ? kBatched : 0) |
                       (m.lit && !L.pointLights.empty() ? kPointLights : 0) |
                       (static_cast<unsigned>(FogModeOf(L)) << kFogShift);
        Program& p = LitProgram(key);
        UseProgram(p.id);
        if (p.view != viewSerial) {
            p.view = viewSerial;
            glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform1i(p["uTex"], 0);
            SetFogUniforms(p, L, viewEye);
            if (m.lit) SetLightUniforms(p, L);
        }
        SetMaterial(p, m);
        return p;
    }

    void SetFogUniforms(Program& p, const FrameLighting& L, Vector3 eye) {
        glUniform3f(p["uEye"], eye.x, eye.y, eye.z);
        glUniform1i(p["uFogMode"], FogModeOf(L));
        glUniform3f(p["uFogParams"], L.fogStart, L.fogEnd, L.fogDensity);
        glUniform3f(p["uFogColor"], L.fogColor.r, L.fogColor.g, L.fogColor.b);
    }

    void SetLightUniforms(Program& lit, const FrameLighting& L) {
        Vector3 d = L.sunDirection.normalized();
        glUniform3f(lit["uSunDir"], d.x, d.y, d.z);
        Color s = L.hasSun ? L.sunColor : Color{0, 0, 0, 0};
        glUniform3f(lit["uSunColor"], s.r, s.g, s.b);
        glUniform3f(lit["uAmbient"], L.ambient.r, L.ambient.g, L.ambient.b);
        int n = static_cast<int>(std::min<size_t>(L.pointLights.size(), RenderWorld::kMaxPointLights));
        glUniform1i(lit["uPointCount"], n);
        float pos[3 * RenderWorld::kMaxPointLights], col[3 * RenderWorld::kMaxPointLights], range[RenderWorld::kMaxPointLights];
        for (int i = 0; i < n; ++i) {
            const auto& p = L.pointLights[i];
            pos[i * 3] = p.position.x, pos[i * 3 + 1] = p.position.y, pos[i * 3 + 2] = p.position.z;
            col[i * 3] = p.color.r, col[i * 3 + 1] = p.color.g, col[i * 3 + 2] = p.color.b;
            range[i] = p.range;
        }
        if (n > 0) {
            glUniform3fv(lit["uPointPos"], n, pos);
            glUniform3fv(lit["uPointColor"], n, col);
            glUniform1fv(lit["uPointRange"], n, range);
        }
    }

    void SetMaterial(Program& lit, const Material& m) {
        Color c = m.color();
        glUniform4f(lit["uColor"], c.r, c.g, c.b, m.transparent ? c.a : 1.0f);
        Color e = m.effectiveEmission();
        glUniform3f(lit["uEmission"], e.r, e.g, e.b);
        Vector2 off = m.GetTextureOffset("_MainTex"), sc = m.GetTextureScale("_MainTex");
        glUniform4f(lit["uUvST"], sc.x, sc.y, off.x, off.y);
        if (auto tex = m.mainTexture()) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, Texture(tex.get()));
        }
        if (m.doubleSided) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
    }

    // Fresh storage for every upload: writing into a buffer that an earlier draw of
    // the frame still reads would make the driver wait for that draw.
    static void Stream(GLenum target, const void* data, size_t bytes) {
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    }

    // Small meshes of one material are put together on the CPU, already in world
    // space, and drawn in one call: a software rasteriser pays for every draw and
    // every instance far more than for a few thousand transformed vertices. Larger
    // meshes go as instanced draws, one per run of equal meshes.
    static constexpr size_t kBatchVertexLimit = 1024;
    // floats per batched vertex: world position, uv, colour
    static constexpr size_t kBatchFloats = 9;

    const MeshCache& CacheOf(const Mesh& m) {
        MeshCache& c = meshCaches[m.id()];
        c.lastUsed = frameNo;
        if (c.version != m.version()) BuildMeshCache(m, c);
        return c;
    }

    // `eye`: triangles turned away from it are left out (single-sided materials), which
    // spares the rasteriser's setup half the work; `untextured`: the material reads no
    // texture coordinates, so the mesh goes with its merged corners;
    // `tint`: multiplies the vertex colours (a material's colour carried by its vertices)
    void AppendToBatch(const DrawItem& d, const Vector3* eye, bool untextured, Color tint) {
        const Mesh& m = *d.mesh;
        const MeshCache& cache = CacheOf(m);
        const bool colors = m.colors.size() == m.vertices.size();
        const glm::mat4& M = d.model;
        const size_t count = untextured ? cache.source.size() : m.vertices.size();
        const size_t first = batchVerts.size();
        const auto base = static_cast<uint32_t>(first / kBatchFloats);
        batchVerts.resize(first + count * kBatchFloats);
        float* out = &batchVerts[first];
        for (size_t i = 0; i < count; ++i, out += kBatchFloats) {
            size_t v = untextured ? cache.source[i] : i;
            const Vector3& p = m.vertices[v];
            glm::vec4 w = M[0] * p.x + M[1] * p.y + M[2] * p.z + M[3];
            Vector2 t = !untextured && v < m.uv.size() ? m.uv[v] : Vector2{};
            Color c = colors ? m.colors[v] : Color::white();
            out[0] = w.x, out[1] = w.y, out[2] = w.z, out[3] = t.x, out[4] = t.y;
            out[5] = c.r * tint.r, out[6] = c.g * tint.g, out[7] = c.b * tint.b, out[8] = c.a * tint.a;
        }
        const std::vector<uint32_t>& tri = untextured ? cache.triangles : m.triangles;
        size_t at = batchIdx.size();
        batchIdx.resize(at + tri.size());
        uint32_t* idx = &batchIdx[at];
        // a mirroring matrix turns the corners' order round: put it back, so that the
        // fronts stay fronts for the rasteriser
        const bool mirrored = Mirrors(M);
        const int second = mirrored ? 2 : 1, third = mirrored ? 1 : 2;
        // the eye in the mesh's space, where a front is on the positive side of its plane
        const glm::vec3 e = eye ? glm::inverse(glm::mat3(M)) * (eye->glm() - glm::vec3(M[3])) : glm::vec3(0.0f);
        for (size_t t = 0; t < cache.planes.size(); ++t) {
            const glm::vec4& pl = cache.planes[t];
            if (eye && e.x * pl.x + e.y * pl.y + e.z * pl.z - pl.w <= 0) continue;
            idx[0] = base + tri[3 * t], idx[1] = base + tri[3 * t + second], idx[2] = base + tri[3 * t + third];
            idx += 3;
        }
        batchIdx.resize(static_cast<size_t>(idx - batchIdx.data()));
    }

    static void Fill(GLenum target, size_t& capacity, const void* data, size_t bytes) {
        if (bytes > capacity) {
            capacity = bytes + bytes / 2;
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    // uploads everything batched so far into the ring's next buffers, left bound
    BatchBuffers& UploadBatch() {
        batchSlot = (batchSlot + 1) % kBatchRing;
        BatchBuffers& b = batchRing[batchSlot];
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        Fill(GL_ARRAY_BUFFER, b.vboBytes, batchVerts.data(), batchVerts.size() * sizeof(float));
        Fill(GL_ELEMENT_ARRAY_BUFFER, b.eboBytes, batchIdx.data(), batchIdx.size() * sizeof(uint32_t));
        return b;
    }

    // draws the items as runs of one material; `instanceBase` is where their model
    // matrices start in the instance buffer
    // what a material's batched draw takes from it besides its colour
    static bool SameLookButColour(const Material& a, const Material& b) {
        return a.lit == b.lit && a.doubleSided == b.doubleSided && a.renderQueue == b.renderQueue &&
               a.transparent == b.transparent && !a.mainTexture() && !b.mainTexture() &&
               a.effectiveEmission() == b.effectiveEmission();
    }

    // A software rasteriser starts on the pixels only when the commands are flushed,
    // and turns the vertices into triangles on the submitting thread meanwhile: handing
    // over the work every few thousand triangles keeps its drawing threads busy while
    // this thread prepares the rest of the frame.
    static constexpr size_t kFlushTriangles = 6000;
    size_t unflushedTriangles = 0;

    void Submitted(size_t triangles) {
        unflushedTriangles += triangles;
        if (unflushedTriangles < kFlushTriangles) return;
        glFlush();
        unflushedTriangles = 0;
    }

    // `mergeColours`: materials of one look may share a draw whatever their order
    // (opaque items; see BatchGroup)
    void DrawItems(const std::vector<DrawItem>& items, size_t instanceBase, Vector3 eye, bool mergeColours) {
        // the small meshes of every run first, so that they go up in one upload
        batchVerts.clear();
        batchIdx.clear();
        batchGroups.clear();
        runGroups.clear();
        size_t used = 0;
        for (size_t i = 0; i < items.size();) {
            const Material* mat = items[i].material;
            bool tinted = mergeColours && !mat->mainTexture();
            int g = -1;
            for (size_t k = 0; tinted && g < 0 && k < used; ++k)
                if (batchGroups[k].tinted && SameLookButColour(*batchGroups[k].material, *mat)) g = static_cast<int>(k);
            if (g < 0) {
                g = static_cast<int>(used++);
                if (batchGroups.size() < used) batchGroups.resize(used);
                batchGroups[g].material = mat;
                batchGroups[g].tinted = tinted;
                batchGroups[g].items.clear();
                runGroups.push_back(g);
            } else {
                runGroups.push_back(-1);
            }
            for (; i < items.size() && items[i].material == mat; ++i)
                if (items[i].mesh->vertices.size() <= kBatchVertexLimit) batchGroups[g].items.push_back(i);
        }
        batchGroups.resize(used);
        for (BatchGroup& g : batchGroups) {
            if (g.tinted)
                // near first; equal distances keep their order (no scratch buffer, unlike a stable sort)
                std::sort(g.items.begin(), g.items.end(), [&items](size_t a, size_t b) {
                    return items[a].distance < items[b].distance || (items[a].distance == items[b].distance && a < b);
                });
            g.first = batchIdx.size();
            for (size_t k : g.items) {
                const Material& m = *items[k].material;
                Color tint = Color::white();
                if (g.tinted) {
                    tint = m.color();
                    if (!m.transparent) tint.a = 1;
                }
                AppendToBatch(items[k], m.doubleSided ? nullptr : &eye, !m.mainTexture(), tint);
            }
            g.count = batchIdx.size() - g.first;
        }
        BatchBuffers* batch = batchIdx.empty() ? nullptr : &UploadBatch();
        size_t i = 0;
        for (int run : runGroups) {
            const Material* mat = items[i].material;
            size_t end = i;
            while (end < items.size() && items[end].material == mat) ++end;
            if (run >= 0 && batchGroups[run].count > 0) {
                const BatchGroup& g = batchGroups[run];
                Program& p = UseLit(*g.material, true);
                if (g.tinted) glUniform4f(p["uColor"], 1, 1, 1, 1);
                glBindVertexArray(batch->vao);
                for (size_t o = 0; o < g.count;) {
                    size_t n = std::min(g.count - o, 3 * (kFlushTriangles - unflushedTriangles));
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                                   reinterpret_cast<void*>((g.first + o) * sizeof(uint32_t)));
                    Submitted(n / 3);
                    o += n;
                }
                ++stats.drawCalls;
                stats.triangles += static_cast<int>(g.count / 3);
            }
            bool instancedBound = false;
            for (size_t k = i; k < end;) {
                const Mesh* mesh = items[k].mesh;
                if (mesh->vertices.size() <= kBatchVertexLimit) {
                    ++k;
                    continue;
                }
                // a mirroring matrix turns the winding round: such copies go in a run of
                // their own, drawn with the front face swapped
                const bool mirror = Mirrors(items[k].model);
                size_t j = k + 1;
                while (j < end && items[j].mesh == mesh && Mirrors(items[j].model) == mirror) ++j;
                if (!instancedBound) {
                    UseLit(*mat, false);
                    instancedBound = true;
                }
                GpuMesh& g = Upload(*mesh);
                glBindVertexArray(g.vao);
                glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
                for (int c = 0; c < 4; ++c) {
                    GLuint loc = 4 + c;
                    glEnableVertexAttribArray(loc);
                    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, 64,
                                          reinterpret_cast<void*>((instanceBase + k) * 64 + c * 16));
                    glVertexAttribDivisor(loc, 1);
                }
                if (mirror) glFrontFace(GL_CCW);
                glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - k));
                if (mirror) glFrontFace(GL_CW);
                Submitted(static_cast<size_t>(g.indexCount / 3) * (j - k));
                ++stats.drawCalls;
                stats.triangles += static_cast<int>(g.indexCount / 3 * (j - k));
                k = j;
            }
            i = end;
        }
    }

    void DrawWorldBatches(const FrameView& v, const FrameLighting& L, const glm::mat4& vp) {
        if (v.world.empty()) return;
        UseProgram(world.id);
        glUniformMatrix4fv(world["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
        glUniform1i(world["uTex"], 0);
        SetFogUniforms(world, L, v.eye);
        glBindVertexArray(dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        for (const WorldBatch& b : v.world) {
            if (b.vertices.empty()) continue;
            Stream(GL_ARRAY_BUFFER, b.vertices.data(), b.vertices.size() * sizeof(WorldVertex));
            glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glUniform1i(world["uAdditive"], b.additive ? 1 : 0);
            if (b.depthTest) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, Texture(b.texture.get()));
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(b.vertices.size() / 3);
        }
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }

    void DrawView(const FrameView& v, const FrameLighting& L, float sx, float sy, int targetW, int targetH) {
        int x = static_cast<int>(std::lround(v.viewport.x * sx)), y = static_cast<int>(std::lround(v.viewport.y * sy));
        int w = static_cast<int>(std::lround(v.viewport.width * sx)), h = static_cast<int>(std::lround(v.viewport.height * sy));
        w = std::clamp(w, 0, targetW - x);
        h = std::clamp(h, 0, targetH - y);
        if (w <= 0 || h <= 0) return;
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        if (v.clearFlags == CameraClearFlags::SolidColor) {
            glClearColor(v.background.r, v.background.g, v.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (v.clearFlags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        if (!ok) return;

        glm::mat4 vp = v.projection * v.view;
        // every model matrix of the view in one upload
        size_t count = v.opaque.size() + v.transparent.size();
        instanceData.resize(count * 16);
        size_t k = 0;
        for (const auto* list : {&v.opaque, &v.transparent})
            for (const DrawItem& d : *list) std::memcpy(&instanceData[16 * k++], glm::value_ptr(d.model), 64);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (!instanceData.empty()) Stream(GL_ARRAY_BUFFER, instanceData.data(), instanceData.size() * sizeof(float));
        stats.items += static_cast<int>(count);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW); // our meshes wind clockwise (left-handed)
        glCullFace(GL_BACK);
        ++viewSerial;
        viewProj = vp;
        viewLighting = &L;
        viewEye = v.eye;
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        DrawItems(v.opaque, 0, v.eye, true);
        if (!v.transparent.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            DrawItems(v.transparent, v.opaque.size(), v.eye, false);
            glDepthMask(GL_TRUE);
        }
        DrawWorldBatches(v, L, vp);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    void DrawOverlay(const Frame& f) {
        if (f.overlay.empty() || !ok) return;
        glViewport(0, 0, f.width, f.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        UseProgram(overlay.id);
        glUniform2f(overlay["uScreen"], static_cast<float>(f.width), static_cast<float>(f.height));
        glUniform1i(overlay["uTex"], 0);
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        overlayData.clear();
        for (const auto& b : f.overlay) overlayData.insert(overlayData.end(), b.vertices.begin(), b.vertices.end());
        Stream(GL_ARRAY_BUFFER, overlayData.data(), overlayData.size() * sizeof(OverlayVertex));
        size_t offset = 0;
        for (const auto& b : f.overlay) {
            if (b.vertices.empty()) continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, Texture(b.texture.get()));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(offset), static_cast<GLsizei>(b.vertices.size()));
            offset += b.vertices.size();
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(b.vertices.size() / 3);
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    void Draw(const Frame& f) {
        if (frameNo >= 1) CheckLitVariants();
        ++frameNo;
        // others may have used GL since the last frame
        boundProgram = 0;
        unflushedTriangles = 0;
        stats = {};
        lastW = f.width;
        lastH = f.height;
        if (f.width <= 0 || f.height <= 0) return;
        int tw = f.width, th = f.height;
        bool scaled = f.widthScale < 0.999f || f.heightScale < 0.999f;
        if (scaled) {
            tw = std::max(1, static_cast<int>(std::ceil(f.width * f.widthScale)));
            th = std::max(1, static_cast<int>(std::ceil(f.height * f.heightScale)));
            scaled = EnsureTarget(tw, th);
            if (!scaled) tw = f.width, th = f.height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, scaled ? fbo : 0);
        glViewport(0, 0, tw, th);
        // what no camera covers stays black
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        float sx = static_cast<float>(tw) / f.width, sy = static_cast<float>(th) / f.height;
        for (const FrameView& v : f.views) DrawView(v, f.lighting, sx, sy, tw, th);
        if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, tw, th, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        DrawOverlay(f);
        if (frameNo % 60 == 0) Evict();
    }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
GLRenderer::~GLRenderer() = default;

bool GLRenderer::ok() const { return impl_->ok; }

void GLRenderer::Render(int width, int height) {
    RenderWorld::Get().BuildFrame(width, height, impl_->frame);
    impl_->Draw(impl_->frame);
}

void GLRenderer::Draw(const Frame& frame) { impl_->Draw(frame); }

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = impl_->lastW;
    height = impl_->lastH;
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL reads bottom row first; pictures go top row first
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(&rgba[y * row], &raw[(height - 1 - y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

GLRenderer::Stats GLRenderer::stats() const { return impl_->stats; }

} // namespace engine
