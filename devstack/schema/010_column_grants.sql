-- Rights of the signed-in user, narrowed to the columns the application writes. The project
-- grants every table to every role by default, and row-level security only decides which rows
-- a user reaches, not which columns: without this, a user's token could rewrite the offer of
-- their own update (the installer address) or the API key their patients' names hang on.

-- The profile row: read whole; written only where the application's screens write it (name and
-- specialty on the profile page, the two writing styles, the two text-block switches). The row
-- itself, the API key, the patient count and the flags are set by the maintainers.
revoke all on public.users from anon, authenticated;
grant select on public.users to authenticated;
grant update (username, specialty, output_mode, output_mode_recommendation,
              use_normalbefund_textbausteine, use_schnellvorlagen_textbausteine)
  on public.users to authenticated;

-- The documentation categories are only read by the application, the user's list and the
-- specialties' defaults alike.
revoke all on public.user_report_categories from anon, authenticated;
grant select on public.user_report_categories to authenticated;
revoke all on public.report_category_templates from anon, authenticated;
grant select on public.report_category_templates to authenticated;

-- The version row: the application creates it for its own build and later reports its build
-- and stamps its checks; the offer (latest_available_version, download_url, version_name,
-- release_notes) is the maintainers'. A new row may carry no offer of its own.
revoke all on public.app_version from anon, authenticated;
grant select on public.app_version to authenticated;
grant insert (user_id, current_version, latest_available_version, download_url, git_commit_hash,
              git_commit_message, build_timestamp, build_number, last_check)
  on public.app_version to authenticated;
grant update (current_version, git_commit_hash, git_commit_message, last_check)
  on public.app_version to authenticated;

drop policy app_version_insert_own on public.app_version;
create policy app_version_insert_own on public.app_version
  for insert to authenticated
  with check (user_id = (auth.uid())::text
              and coalesce(download_url, '') = ''
              and latest_available_version is not distinct from current_version);
