#pragma once

struct Matrix4x4f;
struct Quaternionf;
struct Vector3f;

// 3x3 float matrix, column-major: element (row r, column c) at index 3c + r. Columns of a rotation
// are the images of the x, y and z axes.
struct Matrix3x3f
{
    float m_Data[9];

    Matrix3x3f() = default;
    // Elements given row by row, as the matrix is written on paper.
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22} {}
    // The upper-left 3x3 of m.
    explicit Matrix3x3f(const Matrix4x4f& m);
    Matrix3x3f& operator=(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }

    void SetIdentity();
    // this = this * other.
    void MultiplyInPlace(const Matrix3x3f& other);
    // False, and all zeros, for a singular matrix.
    bool Invert();
    // The transposed inverse: the normal matrix of a linear map. False, and all zeros, when singular.
    bool InvertTranspose();

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

inline constexpr Matrix3x3f Matrix3x3f::identity{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Matrix3x3f Matrix3x3f::zero{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// The rotation matrix of q (q is not normalised first).
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f* out);
// The unit quaternion of a rotation matrix.
void MatrixToQuaternion(const Matrix3x3f& rotation, Quaternionf* out);

// Columns x = up × forward, y = forward × x, z = forward, all unit length; forward (0, 0, 1) with up
// (0, 1, 0) gives the identity. A forward shorter than 1e-5 or an up (nearly) parallel to forward
// gives the identity and false; a non-finite input gives false and leaves out untouched.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* out);

// The rotation taking the unit vector from to the unit vector to; opposite vectors give a half turn
// about an axis perpendicular to from.
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f* out);
