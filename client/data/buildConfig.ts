/** The public build configuration (config/build-config.json), fixed when the bundle is built. */
export const buildConfig = {
  /** The product's API server, without a trailing slash. */
  apiBaseUrl: (__DOVRIK_BUILD_CONFIG__.apiBaseUrls[0] ?? "").replace(/\/+$/, ""),
} as const;
