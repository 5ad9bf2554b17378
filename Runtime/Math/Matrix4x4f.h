#pragma once

struct Matrix3x3f;
struct Quaternionf;
struct Vector3f;

// 4x4 float matrix, column-major, acting on column vectors: element (row r, column c) at index
// 4c + r, translation in indices 12, 13, 14. A * B applies B first. Projections look down -z and
// map depth to [-1, 1].
struct Matrix4x4f
{
    float m_Data[16];

    Matrix4x4f() = default;
    // Elements given row by row, as the matrix is written on paper.
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03,
                         float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23,
                         float m30, float m31, float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33} {}
    // Upper-left 3x3 = m; the rest of column 3 and row 3 is (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }

    void SetIdentity();
    // 16 floats in column-major order.
    void SetFromArray(const float* data);
    // Columns 0-2 = x, y, z.
    void SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows 0-2 = x, y, z.
    void SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    void SetAxesAndPosition(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    void SetScale(const Vector3f& scale);
    void SetTranslate(const Vector3f& translation);
    void SetRotationTranslation(const Vector3f& translation, const Quaternionf& rotation);
    // T(translation) * R(rotation) * S(scale).
    void SetRotationTranslationScale(const Vector3f& translation, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of T(translation) * R(rotation) for a unit rotation.
    void SetInverseRotationTranslation(const Vector3f& translation, const Quaternionf& rotation);
    // Vertical field of view in degrees.
    void SetPerspective(float fieldOfViewY, float aspect, float zNear, float zFar);
    void SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar);
    void SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Rewrites only the depth terms of an existing perspective or orthographic projection.
    void SetProjectionDepthRange(float zNear, float zFar);

    // this = this * other.
    void MultiplyInPlace(const Matrix4x4f& other);
    // this = this * diag(scale, 1).
    void Scale(const Vector3f& scale);
    // this = this * T(translation).
    void Translate(const Vector3f& translation);
    void Transpose();
    float Determinant() const;
    // Inverse of an affine matrix (row 3 ignored). False, and all zeros, when the upper 3x3 is
    // (nearly) singular. out may be this.
    bool InvertAffine(Matrix4x4f* out) const;
    bool ApproxEqual(const Matrix4x4f& other, float tolerance) const;

    static const Matrix4x4f identity;
};

inline constexpr Matrix4x4f Matrix4x4f::identity{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// out = a * b; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out);
// out[i] = a[i] * b[i]; count >= 1.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base * a[i] * b[i]; count >= 1; out may be the a array.
void MultiplyMatrixArraysWithBase(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// The product of two affine matrices, row 3 taken as (0, 0, 0, 1); out may be a or b.
void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f* out);
void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f* destination);
void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f* destination);

// General inverse by Gauss-Jordan elimination with partial pivoting. Only an exactly zero pivot
// fails: out becomes all zeros and the result is false. out may be in.
bool InvertMatrixGaussJordan(const Matrix4x4f& in, Matrix4x4f* out);

enum MatrixScaleKind
{
    kNoScale = 0,
    kUniformScale = 1,
    kNonUniformScale = 2
};
MatrixScaleKind ClassifyMatrixScale(const Matrix4x4f& matrix, float tolerance);

// out = M * (p, 1) without the projective row, for count points read and written at byte strides.
// Nothing happens for count <= 0. in and out may be the same points.
void TransformPointsStrided(const Matrix4x4f& matrix, const void* in, int inStride, void* out, int outStride, int count);
// out = upper 3x3 of M times d, as TransformPointsStrided.
void TransformDirectionsStrided(const Matrix4x4f& matrix, const void* in, int inStride, void* out, int outStride, int count);
// M * (p, 1) without the projective row.
Vector3f MultiplyPoint3(const Matrix4x4f& matrix, const Vector3f& point);
// The upper 3x3 of M times v.
Vector3f MultiplyVector3(const Matrix4x4f& matrix, const Vector3f& vector);

// The rotation matrix of q with zero translation.
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f* out);
// The unit quaternion of the upper-left 3x3.
void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf* out);
