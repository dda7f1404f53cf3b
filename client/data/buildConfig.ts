/** The public build configuration (config/build-config.json), fixed when the bundle is built. */
export const buildConfig = {
  /** The product's API server, without a trailing slash. */
  apiBaseUrl: (__DOVRIK_BUILD_CONFIG__.apiBaseUrls[0] ?? "").replace(/\/+$/, ""),
  /** Whether this build names a Google OAuth client; without one Google cannot be linked. */
  googleClientConfigured: __DOVRIK_BUILD_CONFIG__.googleClientConfigured === true,
} as const;
