-- Every account gets its profile row when it is created, whoever creates it (the sign-up, an
-- invitation, the maintainers): the profile, the specialty, the writing style, the text-block
-- switches and the categories all read or update this row and fail without it. The row also
-- carries the account's API key, one half of the key material of its encrypted patient
-- identifiers: 64 hexadecimal digits from the server's strong random source. Runs as its
-- owner, as the users themselves cannot insert into public.users before they are signed in.
create function public.create_users_row_for_new_account()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
  insert into public.users (user_id, api_key)
  values (new.id,
          replace(pg_catalog.gen_random_uuid()::text || pg_catalog.gen_random_uuid()::text, '-', ''))
  on conflict (user_id) do nothing;
  return new;
end;
$$;

revoke all on function public.create_users_row_for_new_account() from public, anon, authenticated;

create trigger create_users_row_after_account_insert
  after insert on auth.users
  for each row execute function public.create_users_row_for_new_account();

-- Accounts created before this migration get their row now.
insert into public.users (user_id, api_key)
select id, replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '')
from auth.users
on conflict (user_id) do nothing;
